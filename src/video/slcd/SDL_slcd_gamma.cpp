/* SDL's gamma ramps on the panel. SDL keeps the program's ramps (SDL_SetGamma
   makes them too) and hands them to the driver, which applies them wherever
   it writes the panel; an 8-bit screen gets them through its palette, which
   SDL ramps itself. */
#include "SDL_slcd_gamma.h"

#include <string.h>

#include "SDL_slcd_shadow.h"
#include "runtime/firmware.h"
#include "runtime/heap.h"

static const int PANEL_PIXELS = SLCD_PANEL_W * SLCD_PANEL_H;

static bool isIdentity(const Uint16* ramps) {
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i < 256; i++) {
            if ((ramps[c * 256 + i] >> 8) != i) {
                return false;
            }
        }
    }
    return true;
}

extern "C" int SLCD_GammaSet(uint32_t** table, const Uint16* ramps) {
    if (ramps == nullptr || isIdentity(ramps)) {
        SLCD_GammaRelease(table);
        return 0;
    }
    if (*table == nullptr) {
        *table = static_cast<uint32_t*>(_malloc(SLCD_GAMMA_WORDS * sizeof(uint32_t)));
        if (*table == nullptr) {
            return -1;
        }
    }
    for (int i = 0; i < 256; i++) {
        (*table)[i] = uint32_t(ramps[i] >> 8) << 16;
        (*table)[256 + i] = uint32_t(ramps[256 + i] >> 8) << 8;
        (*table)[512 + i] = ramps[512 + i] >> 8;
    }
    return 0;
}

extern "C" void SLCD_GammaRelease(uint32_t** table) {
    _free(*table);
    *table = nullptr;
}

extern "C" void SLCD_GammaGet(const uint32_t* table, Uint16* ramps) {
    for (int i = 0; i < 256; i++) {
        const uint32_t r = table != nullptr ? table[i] >> 16 : i;
        const uint32_t g = table != nullptr ? table[256 + i] >> 8 : i;
        const uint32_t b = table != nullptr ? table[512 + i] : i;
        ramps[i] = static_cast<Uint16>(r << 8 | r);
        ramps[256 + i] = static_cast<Uint16>(g << 8 | g);
        ramps[512 + i] = static_cast<Uint16>(b << 8 | b);
    }
}

static inline uint32_t ramped(uint32_t p, const uint32_t* t) {
    return t[(p >> 16) & 0xFF] | t[256 + ((p >> 8) & 0xFF)] | t[512 + (p & 0xFF)];
}

extern "C" void SLCD_GammaRect(uint32_t* fb, int x, int y, int w, int h, const uint32_t* t) {
    for (int row = y; row < y + h; row++) {
        uint32_t* p = fb + row * SLCD_PANEL_W + x;
        for (int i = 0; i < w; i++) {
            p[i] = ramped(p[i], t);
        }
    }
}

extern "C" void SLCD_GammaFlush(uint32_t* fb, uint32_t* keep, const uint32_t* t) {
    for (int i = 0; i < PANEL_PIXELS; i++) {
        const uint32_t p = fb[i];
        keep[i] = p;
        fb[i] = ramped(p, t);
    }
    // The panel takes its copy of the frame as it is flushed.
    LCDFlushFB();
    memcpy(fb, keep, PANEL_PIXELS * sizeof(uint32_t));
}
