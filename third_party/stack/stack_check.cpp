// Starts and stops SDL and its companions the way the game does, and reports
// through its result which step failed (0: all of them worked).
#include "SDL.h"
#include "SDL_image.h"
#include "SDL_mixer.h"
#include "SDL_ttf.h"

int main(int, char**) {
    if (SDL_Init(0) < 0) {
        return 1;
    }
    int result = 0;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        result = 2;
    } else if (TTF_Init() < 0) {
        result = 3;
    } else if ((Mix_Init(MIX_INIT_MOD | MIX_INIT_OGG) & (MIX_INIT_MOD | MIX_INIT_OGG)) !=
               (MIX_INIT_MOD | MIX_INIT_OGG)) {
        result = 4;
    } else if (IMG_Init(IMG_INIT_JPG) != 0) {
        result = 5;  // the console offers no JPEG decoder and must say so
    }
    Mix_Quit();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return result;
}
