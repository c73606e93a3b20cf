// The video modes that port_modes sets one after another, and the pictures it
// draws in them: shared by the module, which draws them, and the host test,
// which computes what the panel must show. Each step of a case is one flush.
#pragma once

#include <stdint.h>

namespace mode_cases {

enum Steps : unsigned {
    WHOLE = 0,       // the whole picture, then SDL_Flip
    RECTANGLE = 1,   // then a second picture inside one rectangle, updated alone
    PALETTE = 2,     // then another palette, and an update of a 1x1 rectangle
};

struct Case {
    int w, h, bpp;
    unsigned steps;
};

// Size x depth: the panel's own mode; the panel's size at other depths;
// centred (odd sizes at odd offsets too); 2:1 (each side limiting); other
// ratios, down to the nearest pixel, up to four times the panel's sides.
constexpr Case kCases[] = {
    {320, 240, 32, RECTANGLE}, {320, 240, 16, RECTANGLE}, {320, 240, 8, PALETTE},
    {160, 120, 32, RECTANGLE}, {160, 120, 16, 0},         {161, 121, 15, RECTANGLE},
    {99, 75, 24, RECTANGLE},   {160, 120, 8, PALETTE},    {640, 480, 32, RECTANGLE},
    {640, 480, 16, RECTANGLE}, {640, 480, 15, 0},         {640, 480, 24, RECTANGLE},
    {640, 480, 8, PALETTE | RECTANGLE},                   {480, 480, 16, 0},
    {640, 200, 32, 0},         {400, 300, 16, RECTANGLE}, {500, 400, 8, PALETTE},
    {639, 479, 32, RECTANGLE}, {400, 100, 24, 0},
    // A 640x480 game in a window with a border; the largest screen, 4:1.
    {648, 488, 16, RECTANGLE}, {1280, 960, 32, 0},
};

constexpr int kCaseCount = sizeof kCases / sizeof kCases[0];

// The rectangle of the RECTANGLE step: odd edges, so that 16-bit rows start
// between words and 2:1 blocks are cut; its left edge 3 past a multiple of
// 4, so that a halved 8-bit row starts between its words too.
inline void rectangleOf(const Case& c, int* x, int* y, int* w, int* h) {
    *x = (c.w / 3) | 3;
    *y = (c.h / 4) | 1;
    *w = c.w / 3;
    *h = c.h / 3;
}

// A pixel's raw value in picture `seed`: every bit of it changes from pixel
// to pixel (the top byte of a 32-bit pixel too, which the panel ignores).
// The top-left corner (x + y < 12) is left as SDL_SetVideoMode cleared it,
// where a drawn cursor would show.
inline bool drawn(int x, int y) {
    return x + y >= 12;
}

inline uint32_t raw(int x, int y, uint32_t seed) {
    uint32_t v = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    return v;
}

// The 8-bit modes' palettes: colour i of palette `seed`.
inline void paletteColour(int i, uint32_t seed, uint8_t* r, uint8_t* g, uint8_t* b) {
    *r = uint8_t(i * 37 + seed * 11);
    *g = uint8_t(i * 91 + 7);
    *b = uint8_t(255 - i * 13 + seed);
}

inline uint32_t seedOf(int caseIndex, int picture) {
    return uint32_t(caseIndex * 4 + picture + 1);
}

} // namespace mode_cases
