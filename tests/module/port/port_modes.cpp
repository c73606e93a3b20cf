// Sets every video mode of mode_cases.h in turn and draws its pictures, one
// flush a step, so that the host can compare each flushed frame with what the
// panel must show; then YUV overlays in three modes. Reports what SDL says of
// the modes it offers.
#include <string.h>

#include "SDL.h"
#include "mode_cases.h"
#include "report.h"

using namespace mode_cases;

static void setPalette(SDL_Surface* screen, uint32_t seed) {
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++) {
        paletteColour(i, seed, &colours[i].r, &colours[i].g, &colours[i].b);
        colours[i].unused = 0;
    }
    SDL_SetColors(screen, colours, 0, 256);
}

static void draw(SDL_Surface* screen, uint32_t seed, int x0, int y0, int w, int h) {
    const int bytes = screen->format->BytesPerPixel;
    for (int y = y0; y < y0 + h; y++) {
        Uint8* row = static_cast<Uint8*>(screen->pixels) + y * screen->pitch;
        for (int x = x0; x < x0 + w; x++) {
            if (drawn(x, y)) {
                const uint32_t v = raw(x, y, seed);
                memcpy(row + x * bytes, &v, bytes); // little-endian: the low bytes
            }
        }
    }
}

static bool runCase(int index) {
    const Case& c = kCases[index];
    SDL_Surface* screen = SDL_SetVideoMode(c.w, c.h, c.bpp, 0);
    if (screen == nullptr) {
        report("case %d: %dx%dx%d refused: %s", index, c.w, c.h, c.bpp, SDL_GetError());
        return false;
    }
    report("case %d: %dx%dx%d pitch %d flags %lx", index, screen->w, screen->h,
           screen->format->BitsPerPixel, screen->pitch, (unsigned long)screen->flags);
    if (c.bpp == 8) {
        setPalette(screen, seedOf(index, 0));
    }
    draw(screen, seedOf(index, 0), 0, 0, c.w, c.h);
    SDL_Flip(screen);
    if (c.steps & RECTANGLE) {
        SDL_Rect r;
        int x, y, w, h;
        rectangleOf(c, &x, &y, &w, &h);
        r.x = Sint16(x), r.y = Sint16(y), r.w = Uint16(w), r.h = Uint16(h);
        draw(screen, seedOf(index, 1), x, y, w, h);
        SDL_UpdateRects(screen, 1, &r);
    }
    if (c.steps & PALETTE) {
        setPalette(screen, seedOf(index, 2));
        SDL_UpdateRect(screen, 0, 0, 1, 1);
    }
    return true;
}

// A grey overlay (YUY2, Y 180, U and V 128) shown at `where` in a mode that
// first shows picture `seed` of the case machinery.
static bool overlayIn(int w, int h, int bpp, uint32_t seed, SDL_Rect where) {
    SDL_Surface* screen = SDL_SetVideoMode(w, h, bpp, 0);
    if (screen == nullptr) {
        report("overlay mode %dx%dx%d refused: %s", w, h, bpp, SDL_GetError());
        return false;
    }
    draw(screen, seed, 0, 0, w, h);
    SDL_Flip(screen);
    SDL_Overlay* overlay = SDL_CreateYUVOverlay(64, 48, SDL_YUY2_OVERLAY, screen);
    if (overlay == nullptr) {
        report("no overlay in %dx%dx%d: %s", w, h, bpp, SDL_GetError());
        return false;
    }
    SDL_LockYUVOverlay(overlay);
    for (int y = 0; y < overlay->h; y++) {
        Uint8* row = overlay->pixels[0] + y * overlay->pitches[0];
        for (int x = 0; x < overlay->w; x += 2) {
            row[2 * x] = 180;
            row[2 * x + 1] = 128;
            row[2 * x + 2] = 180;
            row[2 * x + 3] = 128;
        }
    }
    SDL_UnlockYUVOverlay(overlay);
    const int shown = SDL_DisplayYUVOverlay(overlay, &where);
    report("overlay in %dx%dx%d at %d,%d %dx%d: %d", w, h, bpp, where.x, where.y, where.w,
           where.h, shown);
    SDL_FreeYUVOverlay(overlay);
    return shown == 0;
}

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    SDL_Rect** modes = SDL_ListModes(nullptr, SDL_FULLSCREEN);
    if (modes != nullptr && modes != reinterpret_cast<SDL_Rect**>(-1)) {
        for (int i = 0; modes[i] != nullptr; i++) {
            report("listed %dx%d", modes[i]->w, modes[i]->h);
        }
    }
    report("ok 640x480x16 %d 648x488x16 %d 1281x960x16 %d 320x240x8 %d 100x100x12 %d 1x1x32 %d",
           SDL_VideoModeOK(640, 480, 16, 0), SDL_VideoModeOK(648, 488, 16, 0),
           SDL_VideoModeOK(1281, 960, 16, 0),
           SDL_VideoModeOK(320, 240, 8, SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN),
           SDL_VideoModeOK(100, 100, 12, 0), SDL_VideoModeOK(1, 1, 32, 0));
    if (SDL_SetVideoMode(1600, 1200, 16, 0) == nullptr) {
        report("1600x1200 refused: %s", SDL_GetError());
    }
    int result = 0;
    for (int i = 0; i < kCaseCount; i++) {
        if (!runCase(i)) {
            result = 2;
        }
    }
    // Inside the screen, partly past its edge, and stretched; the screens are
    // centred, halved and the panel's own.
    if (!overlayIn(200, 150, 16, 1001, SDL_Rect{150, 100, 128, 96}) ||
        !overlayIn(640, 480, 32, 1002, SDL_Rect{300, 200, 150, 100}) ||
        !overlayIn(320, 240, 32, 1003, SDL_Rect{10, 10, 64, 48})) {
        result = 3;
    }
    SDL_Quit();
    return result;
}
