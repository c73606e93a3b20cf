/* The shadow surface of a mode other than the panel's, and how its updated
   rectangles reach the panel. The row loops that carry the bulk of the work
   (15/16 and 8 bits to the panel, the 2:1 averages) are ARM assembly on the
   console; the C versions below are the host's, for the unit tests. */
#include "SDL_slcd_shadow.h"

#include <string.h>

#include "SDL_slcd_gamma.h"
#include "runtime/heap.h"

static const int PANEL_W = SLCD_PANEL_W;
static const int PANEL_H = SLCD_PANEL_H;

/* ---- panel pixels ---- */

/* 5 and 6 bits widened to 8 by repeating their top bits: full scale stays
   full scale. */
static inline uint32_t widen5(uint32_t v) {
    return (v << 3) | (v >> 2);
}

static inline uint32_t widen6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

static uint32_t panelOf16(uint32_t p) {
    return widen5(p >> 11) << 16 | widen6((p >> 5) & 63) << 8 | widen5(p & 31);
}

static uint32_t panelOf15(uint32_t p) {
    return widen5((p >> 10) & 31) << 16 | widen5((p >> 5) & 31) << 8 | widen5(p & 31);
}

static inline uint32_t spread(uint32_t panel) {
    return (panel & 0xFF0000) << 4 | (panel & 0xFF00) << 2 | (panel & 0xFF);
}

/* The average of four panel pixels (or of their spread sum), rounded down. */
static inline uint32_t fromSpreadSum(uint32_t s) {
    return (s >> 22) << 16 | ((s >> 12) & 0xFF) << 8 | ((s >> 2) & 0xFF);
}

static inline uint32_t average4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return fromSpreadSum(spread(a & 0xFFFFFF) + spread(b & 0xFFFFFF) + spread(c & 0xFFFFFF) +
                         spread(d & 0xFFFFFF));
}

#if !defined(__arm__)
/* ---- the host's row loops ---- */

extern "C" void SLCD_Convert16(uint32_t* dst, const uint16_t* src, int count,
                               const uint32_t* table) {
    for (int i = 0; i < count; i++) {
        dst[i] = table[src[i]];
    }
}

extern "C" void SLCD_Convert8(uint32_t* dst, const uint8_t* src, int count,
                              const uint32_t* palette) {
    for (int i = 0; i < count; i++) {
        dst[i] = palette[src[i]];
    }
}

extern "C" void SLCD_Halve32(uint32_t* dst, const uint32_t* row0, const uint32_t* row1,
                             int count) {
    // Output pixel i averages columns 2i and 2i + 1 of both rows.
    for (int i = 0; i < count; i++) {
        dst[i] = average4(row0[2 * i], row0[2 * i + 1], row1[2 * i], row1[2 * i + 1]);
    }
}

extern "C" void SLCD_Halve16(uint32_t* dst, const uint16_t* row0, const uint16_t* row1,
                             int count, const uint32_t* spreadTable) {
    for (int i = 0; i < count; i++) {
        // Here the table holds spread pixels, so the four lookups add up directly with no carries.
        dst[i] = fromSpreadSum(spreadTable[row0[2 * i]] + spreadTable[row0[2 * i + 1]] +
                               spreadTable[row1[2 * i]] + spreadTable[row1[2 * i + 1]]);
    }
}

extern "C" void SLCD_Halve8(uint32_t* dst, const uint8_t* row0, const uint8_t* row1, int pairs,
                            const uint32_t* spreadPalette) {
    // The count is 2 * pairs panel pixels, and each one reads four palette indices.
    for (int i = 0; i < 2 * pairs; i++) {
        dst[i] = fromSpreadSum(spreadPalette[row0[2 * i]] + spreadPalette[row0[2 * i + 1]] +
                               spreadPalette[row1[2 * i]] + spreadPalette[row1[2 * i + 1]]);
    }
}

extern "C" void SLCD_Convert24(uint32_t* dst, const uint8_t* src, int groups) {
    for (int i = 0; i < 4 * groups; i++) {
        // Packed bytes are blue, green, red from the lowest address, three bytes a pixel.
        dst[i] = uint32_t(src[3 * i + 2]) << 16 | uint32_t(src[3 * i + 1]) << 8 | src[3 * i];
    }
}

extern "C" void SLCD_Scale32(uint32_t* dst, const uint8_t* row, const uint32_t* offsets,
                             int count) {
    for (int i = 0; i < count; i++) {
        // Offsets are byte offsets and need not fall on a word, so the pixel is read through
        // memcpy.
        memcpy(&dst[i], row + offsets[i], sizeof(uint32_t));
    }
}

extern "C" void SLCD_Scale16(uint32_t* dst, const uint8_t* row, const uint32_t* offsets,
                             int count, const uint32_t* table) {
    for (int i = 0; i < count; i++) {
        uint16_t p;
        // The halfword is read through memcpy too, wherever the offset lands.
        memcpy(&p, row + offsets[i], sizeof p);
        dst[i] = table[p];
    }
}

extern "C" void SLCD_Scale8(uint32_t* dst, const uint8_t* row, const uint32_t* offsets,
                            int count, const uint32_t* palette) {
    for (int i = 0; i < count; i++) {
        dst[i] = palette[row[offsets[i]]];
    }
}
#endif

/* ---- placement ---- */

extern "C" int SLCD_ModeOffered(int w, int h, int bits) {
    // Only these depths have a conversion path below.
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) {
        return 0;
    }
    // Any size from 1x1 up to 1280x960 is accepted; place() scales down those larger than the
    // panel.
    return w > 0 && h > 0 && w <= SLCD_MAX_W && h <= SLCD_MAX_H;
}

/* Source row or column of a panel one, the one nearest its centre. */
static inline int nearest(int out, int sourceLength, int outLength) {
    // Takes the centre of output pixel out into the source and truncates. For 1000 source columns
    // onto 320, output 0 takes column 1000 / 640 = 1 and output 319 takes 639000 / 640 = 998.
    return ((2 * out + 1) * sourceLength) / (2 * outLength);
}

/* The first panel row or column whose nearest source one is at or past
   `source`. */
static int firstOutputAtOrPast(int source, int sourceLength, int outLength) {
    // nearest(out) >= source exactly when (2 * out + 1) * sourceLength >= 2 * source * outLength.
    // That is out >= numerator / (2 * sourceLength), which the division below rounds up. For 1000
    // onto 320 and source 500 it gives 160: nearest(160) is 501 and nearest(159) is 498.
    const int numerator = 2 * source * outLength - sourceLength;
    if (numerator <= 0) {
        // Here output 0 already qualifies. Returning early also keeps a negative numerator out of
        // the division, which C++ truncates toward zero.
        return 0;
    }
    return (numerator + 2 * sourceLength - 1) / (2 * sourceLength);
}

static void place(SLCD_Shadow* s) {
    // A screen that fits needs no scaling and is only centred.
    if (s->w <= PANEL_W && s->h <= PANEL_H) {
        s->placement = SLCD_CENTRED;
        s->outW = s->w;
        s->outH = s->h;
    } else {
        // The side that limits the scale fills the panel; the other keeps
        // the aspect, rounded down.
        if (PANEL_W * s->h <= PANEL_H * s->w) {
            // Here w / h is at least 320 / 240, so the width limits. For 1000x700 that gives
            // 320x224 (700 * 320 / 1000), placed 8 rows down.
            s->outW = PANEL_W;
            s->outH = s->h * PANEL_W / s->w;
        } else {
            s->outH = PANEL_H;
            s->outW = s->w * PANEL_H / s->h;
        }
        // A very flat or tall screen can round a side to 0 (1280x1 gives 1 * 320 / 1280 = 0), so
        // at least one panel pixel is kept.
        if (s->outW < 1) {
            s->outW = 1;
        }
        if (s->outH < 1) {
            s->outH = 1;
        }
        // Halving is chosen whenever both sides are exactly double, not only at 640x480: 640x400
        // gives 320x200 and halves too.
        s->placement =
            (2 * s->outW == s->w && 2 * s->outH == s->h) ? SLCD_HALVED : SLCD_SCALED;
    }
    // Centring rounds down, so an odd margin leaves its extra column on the right or its extra row
    // at the bottom.
    s->outX = (PANEL_W - s->outW) / 2;
    s->outY = (PANEL_H - s->outH) / 2;
}

static void freeTables(SLCD_Shadow* s) {
    _free(s->table);
    _free(s->columns);
    _free(s->rows);
    _free(s->scratch);
    _free(s->spreadPalette);
    // Every pointer is nulled so a later release frees nothing twice. The palette belongs to the
    // driver and is not freed here.
    s->spreadPalette = nullptr;
    s->table = nullptr;
    s->columns = nullptr;
    s->rows = nullptr;
    s->scratch = nullptr;
}

static bool takeTables(SLCD_Shadow* s) {
    if (s->bits == 15 || s->bits == 16) {
        // Built at each setup for all 65536 values, 256 KiB from the tracked heap. It is kept in
        // spread form when the 2:1 average adds four entries.
        s->table = static_cast<uint32_t*>(_malloc(65536 * sizeof(uint32_t)));
        if (s->table == nullptr) {
            return false;
        }
        const bool spreadOut = s->placement == SLCD_HALVED;
        for (uint32_t p = 0; p < 65536; p++) {
            const uint32_t panel = s->bits == 16 ? panelOf16(p) : panelOf15(p);
            s->table[p] = spreadOut ? spread(panel) : panel;
        }
    }
    if (s->placement == SLCD_SCALED) {
        // Byte offsets, so the row loops need no multiply: source column times bytes per pixel (2
        // for 15 bits, 3 for 24).
        s->columns = static_cast<uint32_t*>(_malloc(s->outW * sizeof(uint32_t)));
        s->rows = static_cast<uint16_t*>(_malloc(s->outH * sizeof(uint16_t)));
        if (s->columns == nullptr || s->rows == nullptr) {
            // Whatever was taken before a failure stays in the shadow, and SLCD_ShadowSetUp's call
            // to SLCD_ShadowRelease gives it back.
            return false;
        }
        for (int x = 0; x < s->outW; x++) {
            s->columns[x] = static_cast<uint32_t>(nearest(x, s->w, s->outW) * ((s->bits + 7) / 8));
        }
        for (int y = 0; y < s->outH; y++) {
            s->rows[y] = static_cast<uint16_t>(nearest(y, s->h, s->outH));
        }
    }
    if (s->placement == SLCD_HALVED && s->bits == 24) {
        // Room for two whole source rows side by side: the 24-bit average first converts both rows
        // it reads into panel pixels.
        s->scratch = static_cast<uint32_t*>(_malloc(2 * s->w * sizeof(uint32_t)));
        if (s->scratch == nullptr) {
            return false;
        }
    }
    if (s->placement == SLCD_HALVED && s->bits == 8) {
        s->spreadPalette = static_cast<uint32_t*>(_malloc(256 * sizeof(uint32_t)));
        if (s->spreadPalette == nullptr) {
            return false;
        }
        for (int i = 0; i < 256; i++) {
            // Spread from the palette as it stands; SLCD_ShadowSetColors keeps it in step
            // afterwards.
            s->spreadPalette[i] = spread(s->palette[i]);
        }
    }
    return true;
}

extern "C" int SLCD_ShadowSetUp(SLCD_Shadow* s, const void* pixels, int w, int h, int bits,
                                int pitch) {
    s->pixels = static_cast<const uint8_t*>(pixels);
    s->pitch = pitch;
    s->w = w;
    s->h = h;
    s->bits = bits;
    place(s);
    if (!takeTables(s)) {
        // Frees whatever tables were taken and puts the shadow back in the panel placement.
        SLCD_ShadowRelease(s);
        return -1;
    }
    s->paletteChanged = 0;
    return 0;
}

extern "C" void SLCD_ShadowRelease(SLCD_Shadow* s) {
    freeTables(s);
    // With this placement SLCD_ShadowUpdate does nothing.
    s->placement = SLCD_PANEL;
    s->pixels = nullptr;
}

extern "C" void SLCD_ShadowSetColors(SLCD_Shadow* s, int first, int count,
                                     const SDL_Color* colors) {
    // Indices outside 0..255 are skipped, so a range running past either end changes only its part
    // inside.
    for (int i = 0; i < count && first + i < 256; i++) {
        if (first + i < 0) {
            continue;
        }
        const SDL_Color& c = colors[i];
        s->palette[first + i] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        if (s->spreadPalette != nullptr) {
            s->spreadPalette[first + i] = spread(s->palette[first + i]);
        }
    }
    // Set even when no entry was in range, so the next update converts the whole shadow.
    s->paletteChanged = 1;
}

/* ---- conversion ---- */

static inline uint32_t panelOf24(const uint8_t* p) {
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

/* Columns [x0, x0 + count) of source row y as panel pixels. */
static void convertRow(const SLCD_Shadow* s, uint32_t* dst, int y, int x0, int count) {
    const uint8_t* row = s->pixels + y * s->pitch;
    switch (s->bits) {
    case 8:
        SLCD_Convert8(dst, row + x0, count, s->palette);
        break;
    case 15:
    case 16:
        SLCD_Convert16(dst, reinterpret_cast<const uint16_t*>(row) + x0, count, s->table);
        break;
    case 24: {
        // Single pixels up to a word boundary (every fourth pixel), then
        // groups of four, then the rest.
        int i = 0;
        // A pixel whose column is a multiple of four starts at a byte offset that is a multiple of
        // 12. For x0 = 5 and count = 10: columns 5 to 7 go singly, 8 to 11 as one group, 12 to 14
        // singly.
        for (; i < count && ((x0 + i) & 3) != 0; i++) {
            dst[i] = panelOf24(row + 3 * (x0 + i));
        }
        const int groups = (count - i) / 4;
        SLCD_Convert24(dst + i, row + 3 * (x0 + i), groups);
        for (i += 4 * groups; i < count; i++) {
            dst[i] = panelOf24(row + 3 * (x0 + i));
        }
        break;
    }
    default:
        // 32-bit pixels are already panel pixels and are copied as they are.
        memcpy(dst, reinterpret_cast<const uint32_t*>(row) + x0, count * sizeof(uint32_t));
        break;
    }
}

/* Panel columns [px0, px1) of panel rows [py0, py1), relative to the
   shadow's panel rectangle. */
static void convertCentred(const SLCD_Shadow* s, uint32_t* fb, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; y++) {
        // The source row and column equal the offset within the shadow's panel rectangle.
        convertRow(s, fb + (s->outY + y) * PANEL_W + s->outX + x0, y, x0, x1 - x0);
    }
}

static void convertHalved(const SLCD_Shadow* s, uint32_t* fb, int px0, int py0, int px1,
                          int py1) {
    const int count = px1 - px0;
    for (int py = py0; py < py1; py++) {
        uint32_t* dst = fb + (s->outY + py) * PANEL_W + s->outX + px0;
        // Panel row py averages source rows 2 * py and 2 * py + 1.
        const uint8_t* row0 = s->pixels + 2 * py * s->pitch;
        const uint8_t* row1 = row0 + s->pitch;
        switch (s->bits) {
        case 15:
        case 16:
            SLCD_Halve16(dst, reinterpret_cast<const uint16_t*>(row0) + 2 * px0,
                         reinterpret_cast<const uint16_t*>(row1) + 2 * px0, count, s->table);
            break;
        case 32:
            SLCD_Halve32(dst, reinterpret_cast<const uint32_t*>(row0) + 2 * px0,
                         reinterpret_cast<const uint32_t*>(row1) + 2 * px0, count);
            break;
        case 8: {
            // Two panel pixels a word of each row: single ones at an odd
            // start and end.
            const uint8_t* top = row0 + 2 * px0;
            const uint8_t* bottom = row1 + 2 * px0;
            const uint32_t* sp = s->spreadPalette;
            int i = 0;
            auto one = [&](int at) {
                dst[at] = fromSpreadSum(sp[top[2 * at]] + sp[top[2 * at + 1]] +
                                        sp[bottom[2 * at]] + sp[bottom[2 * at + 1]]);
            };
            // An odd px0 starts the rows at byte 2 of a word, so one single pixel first brings
            // them to a boundary. For px0 = 3 and count = 6: panel pixel 3 goes singly, 4 to 7 as
            // two pairs, 8 singly.
            if ((px0 & 1) != 0 && count > 0) {
                one(i++);
            }
            const int pairs = (count - i) / 2;
            SLCD_Halve8(dst + i, top + 2 * i, bottom + 2 * i, pairs, sp);
            for (i += 2 * pairs; i < count; i++) {
                one(i);
            }
            break;
        }
        default: // 24: both rows to panel pixels first
            // Both rows land in scratch as 2 * count panel pixels each, the second w words in, so
            // Halve32 reads them as it reads a 32-bit shadow.
            convertRow(s, s->scratch, 2 * py, 2 * px0, 2 * count);
            convertRow(s, s->scratch + s->w, 2 * py + 1, 2 * px0, 2 * count);
            SLCD_Halve32(dst, s->scratch, s->scratch + s->w, count);
            break;
        }
    }
}

static void convertScaled(const SLCD_Shadow* s, uint32_t* fb, int px0, int py0, int px1,
                          int py1) {
    // The column list has one entry per panel column, so it is indexed from px0.
    const uint32_t* offsets = s->columns + px0;
    const int count = px1 - px0;
    for (int py = py0; py < py1; py++) {
        uint32_t* dst = fb + (s->outY + py) * PANEL_W + s->outX + px0;
        // Each panel row reads the one source row chosen for it in takeTables.
        const uint8_t* row = s->pixels + s->rows[py] * s->pitch;
        switch (s->bits) {
        case 8:
            SLCD_Scale8(dst, row, offsets, count, s->palette);
            break;
        case 15:
        case 16:
            SLCD_Scale16(dst, row, offsets, count, s->table);
            break;
        case 24:
            for (int i = 0; i < count; i++) {
                dst[i] = panelOf24(row + offsets[i]);
            }
            break;
        default:
            SLCD_Scale32(dst, row, offsets, count);
            break;
        }
    }
}

/* One rectangle of the shadow, clipped to it, onto the panel. */
static void convertRect(const SLCD_Shadow* s, uint32_t* fb, int x0, int y0, int x1, int y1) {
    // Rectangles may reach past the shadow, so they are clipped first; an empty result writes
    // nothing.
    if (x0 < 0) {
        x0 = 0;
    }
    if (y0 < 0) {
        y0 = 0;
    }
    if (x1 > s->w) {
        x1 = s->w;
    }
    if (y1 > s->h) {
        y1 = s->h;
    }
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    // The panel rectangle written, relative to the shadow's panel rectangle.
    int px0 = x0, py0 = y0, px1 = x1, py1 = y1;
    switch (s->placement) {
    case SLCD_CENTRED:
        convertCentred(s, fb, x0, y0, x1, y1);
        break;
    case SLCD_HALVED: {
        // The panel pixels whose four sources meet the rectangle.
        px0 = x0 / 2;
        py0 = y0 / 2;
        px1 = x1 / 2 + (x1 & 1);
        py1 = y1 / 2 + (y1 & 1);
        px1 = px1 < s->outW ? px1 : s->outW;
        py1 = py1 < s->outH ? py1 : s->outH;
        convertHalved(s, fb, px0, py0, px1, py1);
        break;
    }
    case SLCD_SCALED:
        // Panel columns [px0, px1) are exactly those whose chosen source column lies in [x0, x1),
        // so the end is the first output at or past x1.
        px0 = firstOutputAtOrPast(x0, s->w, s->outW);
        py0 = firstOutputAtOrPast(y0, s->h, s->outH);
        px1 = firstOutputAtOrPast(x1, s->w, s->outW);
        py1 = firstOutputAtOrPast(y1, s->h, s->outH);
        px1 = px1 < s->outW ? px1 : s->outW;
        py1 = py1 < s->outH ? py1 : s->outH;
        convertScaled(s, fb, px0, py0, px1, py1);
        break;
    case SLCD_PANEL:
        return;
    }
    // The ramp covers exactly the panel pixels just converted, in whole-panel coordinates.
    if (s->gamma != nullptr && px0 < px1 && py0 < py1) {
        SLCD_GammaRect(fb, s->outX + px0, s->outY + py0, px1 - px0, py1 - py0, s->gamma);
    }
}

extern "C" void SLCD_ShadowUpdate(SLCD_Shadow* s, uint32_t* fb, int numrects,
                                  const SDL_Rect* rects) {
    // The panel's own mode has no shadow; its pixels are already in the framebuffer.
    if (s->placement == SLCD_PANEL) {
        return;
    }
    // A palette or ramp change alters pixels outside any rectangle, so the whole shadow is
    // converted once and the rectangles go unused. This lets a call with no rectangles redraw
    // after a change.
    if (s->paletteChanged || s->gammaChanged) {
        s->paletteChanged = 0;
        s->gammaChanged = 0;
        convertRect(s, fb, 0, 0, s->w, s->h);
        return;
    }
    for (int i = 0; i < numrects; i++) {
        const SDL_Rect& r = rects[i];
        // SDL rectangles give a width and height; convertRect takes exclusive ends.
        convertRect(s, fb, r.x, r.y, r.x + r.w, r.y + r.h);
    }
}
