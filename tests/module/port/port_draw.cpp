// Draws two known frames through SDL, SDL_image and SDL_ttf, each shown from a
// fixed SDL time on so that the simulator's screenshots can be taken of it:
// the splash picture alone from 2 s, then a composed frame from 4 s.
#include "SDL.h"
#include "SDL_image.h"
#include "SDL_ttf.h"
#include "report.h"

// All three times are counted from SDL_Init, not from each other, so a slow step shortens the next
// wait rather than shifting the screenshots.
static const Uint32 FIRST_FRAME_MS = 2000;
static const Uint32 SECOND_FRAME_MS = 4000;
static const Uint32 END_MS = 6000;

static void waitUntil(Uint32 ms) {
    // Sleeps in 10 ms steps rather than the whole gap, and returns at once when the time has
    // already passed.
    while (SDL_GetTicks() < ms) {
        SDL_Delay(10);
    }
}

// 32x32 squares of 8 pixels, in a format other than the screen's so that the
// blit converts.
static SDL_Surface* makeChecker() {
    SDL_Surface* s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0);
    if (s == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < 32; y++) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 32; x++) {
            // The squares alternate by the parity of x/8 + y/8: pixel (0,0) is yellow, (8,0) blue
            // and (8,8) yellow again.
            bool light = ((x / 8) + (y / 8)) % 2 == 0;
            row[x] =
                light ? SDL_MapRGB(s->format, 255, 255, 0) : SDL_MapRGB(s->format, 0, 128, 255);
        }
    }
    return s;
}

static void drawComposed(SDL_Surface* screen, SDL_Surface* picture, SDL_Surface* checker,
                         SDL_Surface* text) {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 16, 24, 64));
    SDL_Rect red = {20, 20, 60, 40};
    SDL_FillRect(screen, &red, SDL_MapRGB(screen->format, 255, 0, 0));
    SDL_Rect checkerAt = {100, 20, 0, 0};
    SDL_BlitSurface(checker, nullptr, screen, &checkerAt);
    SDL_Rect part = {100, 80, 120, 90};
    SDL_Rect partAt = {180, 20, 0, 0};
    SDL_BlitSurface(picture, &part, screen, &partAt);
    SDL_Rect textAt = {20, 150, 0, 0};
    SDL_BlitSurface(text, nullptr, screen, &textAt);
}

static int run(SDL_Surface* screen) {
    SDL_Surface* loaded = IMG_Load("splash.png");
    TTF_Font* font = TTF_OpenFont("Share-TechMono.ttf", 28);
    SDL_Color white = {255, 255, 255, 0};
    // Solid rendering gives unsmoothed pixels. text stays null when the font did not open, and
    // that case is caught below.
    SDL_Surface* text = font ? TTF_RenderText_Solid(font, "Tromble 123", white) : nullptr;
    SDL_Surface* checker = makeChecker();
    // The splash is converted to the screen's format once, and loaded is kept as well so that it
    // can be freed.
    SDL_Surface* picture = loaded ? SDL_DisplayFormat(loaded) : nullptr;
    int result = 0;
    // Exit statuses: 1 for SDL_Init, 2 for the video mode, 5 for the image or font library, 3 for
    // a failed load, 4 for slow loading.
    if (picture == nullptr || text == nullptr || checker == nullptr) {
        report("loading failed: %s", SDL_GetError());
        result = 3;
    } else if (SDL_GetTicks() >= FIRST_FRAME_MS) {
        report("loading took too long: %lu ms", (unsigned long)SDL_GetTicks());
        result = 4;
    } else {
        report("text %dx%d", text->w, text->h);
        waitUntil(FIRST_FRAME_MS);
        SDL_BlitSurface(picture, nullptr, screen, nullptr);
        SDL_Flip(screen);
        waitUntil(SECOND_FRAME_MS);
        drawComposed(screen, picture, checker, text);
        SDL_Flip(screen);
        waitUntil(END_MS);
    }
    // The surfaces are freed whether or not loading succeeded, some of them possibly null; only
    // the font is checked first.
    SDL_FreeSurface(picture);
    SDL_FreeSurface(loaded);
    SDL_FreeSurface(checker);
    SDL_FreeSurface(text);
    if (font) {
        TTF_CloseFont(font);
    }
    return result;
}

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    char driver[16] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    // The panel's own 320x240x32 mode, double-buffered, so each SDL_Flip shows one whole frame.
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (screen == nullptr) {
        report("SDL_SetVideoMode failed: %s", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    // Driver, geometry and flags are reported so that a screenshot can be read against the mode
    // SDL actually gave.
    report("driver %s screen %dx%d bpp %d pitch %d flags %lx", driver, screen->w, screen->h,
           screen->format->BitsPerPixel, screen->pitch, (unsigned long)screen->flags);
    int result = 0;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0 || TTF_Init() < 0) {
        report("IMG_Init or TTF_Init failed: %s", SDL_GetError());
        result = 5;
    } else {
        result = run(screen);
    }
    TTF_Quit();
    IMG_Quit();
    // Releasing the screen must leave the firmware's framebuffer alone.
    SDL_Quit();
    return result;
}
