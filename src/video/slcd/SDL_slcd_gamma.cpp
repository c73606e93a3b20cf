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

// A panel pixel's channels are its bytes (blue, green, red, from the lowest
// address: the panel's words are little-endian), read as bytes: no shifts or
// masks. Inlined even where the build optimises for size, as a call a pixel
// would cost more than the lookups.
struct Ramp {
    const uint32_t* red;
    const uint32_t* green;
    const uint32_t* blue;
};

// Three bases the compiler keeps apart: each lookup is then one load, where
// it would otherwise work one base's offset into every index.
static inline __attribute__((always_inline)) Ramp rampOf(const uint32_t* t) {
    Ramp r = {t, t + 256, t + 512};
    __asm__("" : "+r"(r.green), "+r"(r.blue));
    return r;
}

static inline __attribute__((always_inline)) uint32_t ramped(const uint32_t* pixel,
                                                             const Ramp& r) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixel);
    return r.red[bytes[2]] | r.green[bytes[1]] | r.blue[bytes[0]];
}

extern "C" void SLCD_GammaRect(uint32_t* fb, int x, int y, int w, int h, const uint32_t* t) {
    const Ramp r = rampOf(t);
    for (int row = y; row < y + h; row++) {
        uint32_t* p = fb + row * SLCD_PANEL_W + x;
        uint32_t* const end = p + w;
        while (p != end) {
            *p = ramped(p, r);
            p++;
        }
    }
}

extern "C" void SLCD_GammaFlush(uint32_t* fb, uint32_t* keep, const uint32_t* t) {
    const Ramp r = rampOf(t);
    uint32_t* const end = fb + PANEL_PIXELS;
    uint32_t* kept = keep;
    for (uint32_t* p = fb; p != end; p++, kept++) {
        *kept = *p;
        *p = ramped(p, r);
    }
    // The panel takes its copy of the frame as it is flushed.
    LCDFlushFB();
    memcpy(fb, keep, PANEL_PIXELS * sizeof(uint32_t));
}
