// Repeats SDL_Flip of a full screen in one video mode so that the host can
// count the guest instructions of the mode's conversion onto the panel. The
// module's file name picks the mode and the count: "video_bench-half16-200.app"
// flips a 640x480x16 screen 200 times; a mode named "gamma" and another's
// name ("gammahalf16") is that mode with gamma 2.0 set. Every run sets the
// mode, draws the same picture and flips once before counting.
#include <string.h>

#include "SDL.h"
#include "bench_name.h"
#include "report.h"

struct Mode {
    const char* name;
    int w, h, bpp;
};

static const Mode MODES[] = {
    {"panel", 320, 240, 32},   // the framebuffer itself: the floor
    {"convert16", 320, 240, 16}, {"convert8", 320, 240, 8}, {"convert15", 320, 240, 15},
    {"convert24", 320, 240, 24}, {"half16", 640, 480, 16},  {"half32", 640, 480, 32},
    {"half8", 640, 480, 8},      {"centred32", 160, 120, 32}, {"centred16", 160, 120, 16},
    {"scaled16", 400, 300, 16},  {"scaled32", 400, 300, 32},
    {"window16", 648, 488, 16},  {"largest32", 1280, 960, 32},
};

// A picture that varies from pixel to pixel, and a palette for 8 bits.
static void draw(SDL_Surface* screen) {
    if (screen->format->palette != nullptr) {
        SDL_Color colours[256];
        for (int i = 0; i < 256; i++) {
            colours[i].r = static_cast<Uint8>(i);
            colours[i].g = static_cast<Uint8>(i * 3);
            colours[i].b = static_cast<Uint8>(255 - i);
            colours[i].unused = 0;
        }
        SDL_SetColors(screen, colours, 0, 256);
    }
    const int bytes = screen->format->BytesPerPixel;
    for (int y = 0; y < screen->h; y++) {
        Uint8* row = static_cast<Uint8*>(screen->pixels) + y * screen->pitch;
        for (int x = 0; x < screen->w; x++) {
            const Uint32 v = static_cast<Uint32>(x * 2654435761u) ^ static_cast<Uint32>(y * 40503);
            memcpy(row + x * bytes, &v, static_cast<size_t>(bytes));
        }
    }
}

int main(int argc, char** argv) {
    char wanted[64];
    uint32_t count = 0;
    if (!benchName(argc > 0 ? argv[0] : "", wanted, sizeof wanted, &count)) {
        report("name '%s' is not video_bench-<mode>-<count>", argc > 0 ? argv[0] : "");
        return 2;
    }
    const bool gamma = strncmp(wanted, "gamma", 5) == 0;
    const char* modeName = gamma ? wanted + 5 : wanted;
    const Mode* mode = nullptr;
    for (const Mode& m : MODES) {
        if (strcmp(m.name, modeName) == 0) {
            mode = &m;
        }
    }
    if (mode == nullptr) {
        report("unknown mode '%s'", wanted);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_SetVideoMode(mode->w, mode->h, mode->bpp, 0);
    int result = 0;
    if (screen == nullptr || screen->format->BitsPerPixel != mode->bpp) {
        report("set-up failed: %s", SDL_GetError());
        result = 1;
    } else {
        draw(screen);
        if (gamma && SDL_SetGamma(2.0f, 2.0f, 2.0f) < 0) {
            report("gamma failed: %s", SDL_GetError());
            result = 1;
        }
        SDL_Flip(screen);
        for (Uint32 i = 0; i < count; i++) {
            SDL_Flip(screen);
        }
        report("%s %lu done", wanted, static_cast<unsigned long>(count));
    }
    SDL_Quit();
    return result;
}
