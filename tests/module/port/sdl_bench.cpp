// Repeats one drawing operation of the console's SDL so that the host can
// count its guest instructions. The module's file name picks the operation and
// the count: "sdl_bench-blit16-200.app" blits the RGB565 surface 200 times.
// Every run builds the same surfaces and makes one call before counting, so
// two runs that differ only in the count differ only by the repeated calls
// (the first call of a blit also builds SDL's blit mapping, which a frame of a
// game pays once).
#include <string.h>

#include "SDL.h"
#include "bench_name.h"
#include "report.h"

static const int W = 320;
static const int H = 240;
static const Uint32 SCREEN_BYTES = W * H * 4;

struct Surfaces {
    SDL_Surface* same32;  // the screen's own format: SDL copies rows
    SDL_Surface* rgb565;  // converted pixel by pixel
    SDL_Surface* rgb24;   // three bytes a pixel, converted
    SDL_Surface* abgr32;  // 32 bits with red and blue swapped, as PNGs often load
    SDL_Surface* keyed32; // the screen's format with half its pixels transparent
    SDL_Surface* half32;  // blended at alpha 128, which SDL special-cases
    SDL_Surface* alpha32; // blended at another alpha: SDL's general blend
};

struct Operation {
    const char* name;
    void (*run)(SDL_Surface* screen, const Surfaces& s, Uint32 i);
};

// The stores of one repetition must not merge with the next one's.
static inline void barrier() {
    __asm__ volatile("" ::: "memory");
}

static void fill(SDL_Surface* screen, const Surfaces&, Uint32 i) {
    SDL_FillRect(screen, nullptr, 0x00102040u + i);
}

static void blit(SDL_Surface* from, SDL_Surface* screen) {
    SDL_BlitSurface(from, nullptr, screen, nullptr);
}

static void blit32(SDL_Surface* screen, const Surfaces& s, Uint32) {
    blit(s.same32, screen);
}

static void blit16(SDL_Surface* screen, const Surfaces& s, Uint32) {
    blit(s.rgb565, screen);
}

static void blit24(SDL_Surface* screen, const Surfaces& s, Uint32) {
    blit(s.rgb24, screen);
}

static void blitSwapped(SDL_Surface* screen, const Surfaces& s, Uint32) {
    blit(s.abgr32, screen);
}

static void blitKeyed(SDL_Surface* screen, const Surfaces& s, Uint32) {
    blit(s.keyed32, screen);
}

static void blitHalf(SDL_Surface* screen, const Surfaces& s, Uint32) {
    blit(s.half32, screen);
}

static void blitAlpha(SDL_Surface* screen, const Surfaces& s, Uint32) {
    blit(s.alpha32, screen);
}

static void flip(SDL_Surface* screen, const Surfaces&, Uint32) {
    SDL_Flip(screen);
}

// The floor under SDL's copy: the C library's memcpy of one frame.
static void __attribute__((noinline)) plainCopy(SDL_Surface* screen, const Surfaces& s, Uint32) {
    memcpy(screen->pixels, s.same32->pixels, SCREEN_BYTES);
    barrier();
}

// What a copy one word at a time costs, since the C library's memcpy (built
// for size) copies bytes.
static void __attribute__((noinline))
plainWordCopy(SDL_Surface* screen, const Surfaces& s, Uint32) {
    Uint32* to = static_cast<Uint32*>(screen->pixels);
    const Uint32* from = static_cast<const Uint32*>(s.same32->pixels);
    for (Uint32 n = 0; n < SCREEN_BYTES / 4; n++) {
        to[n] = from[n];
    }
    barrier();
}

// The floor under SDL's fill: one store a pixel, as the compiler writes it.
static void __attribute__((noinline)) plainFill(SDL_Surface* screen, const Surfaces&, Uint32 i) {
    Uint32* to = static_cast<Uint32*>(screen->pixels);
    const Uint32 colour = 0x00102040u + i;
    for (Uint32 n = 0; n < SCREEN_BYTES / 4; n++) {
        to[n] = colour;
    }
    barrier();
}

static const Operation OPERATIONS[] = {
    {"fill", fill},         {"blit32", blit32},          {"blit16", blit16},
    {"blit24", blit24},     {"blitswap", blitSwapped},   {"blitkey", blitKeyed},
    {"blithalf", blitHalf}, {"blitalpha", blitAlpha},    {"flip", flip},
    {"memcpy", plainCopy},  {"wordcopy", plainWordCopy}, {"wordfill", plainFill},
};

// Fills a surface with a gradient through SDL_MapRGB, so every format holds
// the same picture; the colour key is put on the dark squares of a checker.
static SDL_Surface* makeSurface(int bpp, Uint32 r, Uint32 g, Uint32 b, bool checker) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, bpp, r, g, b, 0);
    if (s == nullptr) {
        return nullptr;
    }
    const Uint32 key = SDL_MapRGB(s->format, 255, 0, 255);
    const int bytes = s->format->BytesPerPixel;
    for (int y = 0; y < H; y++) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < W; x++) {
            Uint32 pixel = SDL_MapRGB(s->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                                      static_cast<Uint8>(x + y));
            if (checker && ((x / 8) + (y / 8)) % 2 == 0) {
                pixel = key;
            }
            memcpy(row + x * bytes, &pixel, static_cast<size_t>(bytes)); // little-endian
        }
    }
    if (checker) {
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, key);
    }
    return s;
}

static bool makeSurfaces(Surfaces& s) {
    s.same32 = makeSurface(32, 0x00FF0000, 0x0000FF00, 0x000000FF, false);
    s.rgb565 = makeSurface(16, 0xF800, 0x07E0, 0x001F, false);
    s.rgb24 = makeSurface(24, 0x00FF0000, 0x0000FF00, 0x000000FF, false);
    s.abgr32 = makeSurface(32, 0x000000FF, 0x0000FF00, 0x00FF0000, false);
    s.keyed32 = makeSurface(32, 0x00FF0000, 0x0000FF00, 0x000000FF, true);
    s.half32 = makeSurface(32, 0x00FF0000, 0x0000FF00, 0x000000FF, false);
    s.alpha32 = makeSurface(32, 0x00FF0000, 0x0000FF00, 0x000000FF, false);
    if (s.half32 != nullptr) {
        SDL_SetAlpha(s.half32, SDL_SRCALPHA, 128);
    }
    if (s.alpha32 != nullptr) {
        SDL_SetAlpha(s.alpha32, SDL_SRCALPHA, 96);
    }
    return s.same32 && s.rgb565 && s.rgb24 && s.abgr32 && s.keyed32 && s.half32 && s.alpha32;
}

static void freeSurfaces(Surfaces& s) {
    SDL_Surface* all[] = {s.same32, s.rgb565, s.rgb24, s.abgr32, s.keyed32, s.half32, s.alpha32};
    for (SDL_Surface* surface : all) {
        SDL_FreeSurface(surface);
    }
}

int main(int argc, char** argv) {
    char wanted[64];
    uint32_t count = 0;
    if (!benchName(argc > 0 ? argv[0] : "", wanted, sizeof wanted, &count)) {
        report("name '%s' is not sdl_bench-<operation>-<count>", argc > 0 ? argv[0] : "");
        return 2;
    }
    const Operation* operation = nullptr;
    for (const Operation& o : OPERATIONS) {
        if (strcmp(o.name, wanted) == 0) {
            operation = &o;
        }
    }
    if (operation == nullptr) {
        report("unknown operation '%s'", wanted);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_SetVideoMode(W, H, 32, 0);
    Surfaces surfaces = {};
    int result = 0;
    if (screen == nullptr || !makeSurfaces(surfaces)) {
        report("set-up failed: %s", SDL_GetError());
        result = 1;
    } else {
        operation->run(screen, surfaces, 0);
        for (Uint32 i = 1; i <= count; i++) {
            operation->run(screen, surfaces, i);
        }
        report("%s %lu done", operation->name, static_cast<unsigned long>(count));
    }
    freeSurfaces(surfaces);
    SDL_Quit();
    return result;
}
