// SDL's gamma ramps on the panel. A first button chooses the video mode (UP
// the panel's 320x240x32, DOWN 640x480x16, LEFT 320x240x8, whose palette SDL
// ramps itself); the screen is grey 64 and flipped every frame. X sets gamma
// 2.0, Y sets it back to 1.0, START ends the run. Each answer is reported,
// with the first pixel as the program reads it back from its screen.
#include "SDL.h"
#include "report.h"

#include <string.h>

struct Mode {
    SDLKey key;
    int w, h, bpp;
};

static const Mode MODES[] = {
    {SDLK_UP, 320, 240, 32},
    {SDLK_DOWN, 640, 480, 16},
    {SDLK_LEFT, 320, 240, 8},
};

static SDL_Surface* chooseMode() {
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type != SDL_KEYDOWN) {
                continue;
            }
            for (const Mode& m : MODES) {
                if (event.key.keysym.sym == m.key) {
                    SDL_Surface* screen = SDL_SetVideoMode(m.w, m.h, m.bpp, SDL_SWSURFACE);
                    if (screen != nullptr) {
                        report("mode %dx%dx%d", screen->w, screen->h,
                               screen->format->BitsPerPixel);
                    }
                    return screen;
                }
            }
        }
        SDL_Delay(10);
    }
}

static void setGamma(int tenths) {
    const float gamma = tenths / 10.0f;
    const int result = SDL_SetGamma(gamma, gamma, gamma);
    Uint16 red[256];
    SDL_GetGammaRamp(red, nullptr, nullptr);
    report("gamma %d/10: %d%s%s, ramp at 64: %u", tenths, result, result < 0 ? " " : "",
           result < 0 ? SDL_GetError() : "", red[64]);
}

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = chooseMode();
    if (screen == nullptr) {
        report("mode failed: %s", SDL_GetError());
        return 2;
    }
    if (screen->format->BitsPerPixel == 8) {
        SDL_Color grey = {64, 64, 64, 0};
        SDL_SetColors(screen, &grey, 0, 1);
    }
    const Uint32 grey = SDL_MapRGB(screen->format, 64, 64, 64);
    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_SPACE) {
                setGamma(20);
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_LSHIFT) {
                setGamma(10);
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN) {
                running = false;
            }
        }
        SDL_FillRect(screen, nullptr, grey);
        SDL_Flip(screen);
        Uint32 first = 0;
        memcpy(&first, screen->pixels, screen->format->BytesPerPixel);
        static Uint32 reported = 0xFFFFFFFF;
        if (first != reported) {
            report("first pixel %x", first);
            reported = first;
        }
    }
    SDL_Quit();
    return 0;
}
