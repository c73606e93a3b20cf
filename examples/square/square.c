/* A minimal console module: move the square with the direction buttons or
   drag it with a finger on the touch panel (SDL's mouse), press A for a
   sound, START (or the system's quit request) to leave. The text comes
   from message.txt beside the module, drawn with font.ttf; the sound is
   beep.wav. main returns 0 when all went well, or the number of the step that
   failed, which is what vandro-sim exits with. */
#include <stdio.h>
#include <string.h>

#include "SDL.h"
#include "SDL_mixer.h"
#include "SDL_ttf.h"

enum { OK = 0, NO_SDL = 10, NO_SCREEN, NO_FONT, NO_TEXT_FILE, NO_AUDIO, NO_SOUND };

#define SQUARE 24
#define STEP 2

/* The square centred on (x, y), kept on the screen: the touch panel's events
   carry the place in the screen's pixels. */
static void place_at(SDL_Rect* square, int x, int y) {
    x -= SQUARE / 2;
    y -= SQUARE / 2;
    square->x = (Sint16)(x < 0 ? 0 : x > 320 - SQUARE ? 320 - SQUARE : x);
    square->y = (Sint16)(y < 0 ? 0 : y > 240 - SQUARE ? 240 - SQUARE : y);
}

/* The first line of a text file beside the module, or NULL. */
static int read_line(const char* name, char* line, int size) {
    FILE* f = fopen(name, "r");
    if (f == NULL)
        return 0;
    int ok = fgets(line, size, f) != NULL;
    fclose(f);
    if (ok)
        line[strcspn(line, "\r\n")] = '\0';
    return ok;
}

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv; /* argv[0] is the module's own path, e.g. A:\GAME\square.app */

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0)
        return NO_SDL;
    /* The panel's one mode: 320x240, 32 bits a pixel. */
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    if (screen == NULL)
        return NO_SCREEN;

    char message[64];
    if (!read_line("message.txt", message, sizeof message))
        return NO_TEXT_FILE;
    if (TTF_Init() < 0)
        return NO_FONT;
    TTF_Font* font = TTF_OpenFont("font.ttf", 16);
    if (font == NULL)
        return NO_FONT;
    SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* text = TTF_RenderText_Solid(font, message, white);
    if (text == NULL)
        return NO_FONT;

    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) < 0)
        return NO_AUDIO;
    Mix_Chunk* beep = Mix_LoadWAV("beep.wav");
    if (beep == NULL)
        return NO_SOUND;

    SDL_Rect square = {(320 - SQUARE) / 2, (240 - SQUARE) / 2, SQUARE, SQUARE};
    Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    Uint32 red = SDL_MapRGB(screen->format, 255, 0, 0);
    int running = 1;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT)
                running = 0;
            else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN)
                running = 0; /* START */
            else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_LCTRL)
                Mix_PlayChannel(-1, beep, 0); /* A */
            else if (event.type == SDL_MOUSEBUTTONDOWN) /* the finger lands */
                place_at(&square, event.button.x, event.button.y);
            else if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK))
                place_at(&square, event.motion.x, event.motion.y); /* and drags */
        }
        Uint8* keys = SDL_GetKeyState(NULL);
        if (keys[SDLK_LEFT] && square.x >= STEP)
            square.x -= STEP;
        if (keys[SDLK_RIGHT] && square.x + SQUARE + STEP <= 320)
            square.x += STEP;
        if (keys[SDLK_UP] && square.y >= STEP)
            square.y -= STEP;
        if (keys[SDLK_DOWN] && square.y + SQUARE + STEP <= 240)
            square.y += STEP;

        SDL_FillRect(screen, NULL, black);
        SDL_Rect at = {8, 8, 0, 0};
        SDL_BlitSurface(text, NULL, screen, &at);
        SDL_Rect r = square; /* SDL_FillRect may clip the rectangle it is given */
        SDL_FillRect(screen, &r, red);
        SDL_Flip(screen); /* waits for the panel's next refresh */
    }

    /* Close what runs on its own (the sound engine's tasks) before returning;
       whatever is still allocated is freed at exit anyway. */
    Mix_FreeChunk(beep);
    Mix_CloseAudio();
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return OK;
}
