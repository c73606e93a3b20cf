/* A screen other than the panel's own mode: the program draws into a shadow
   surface of the size and depth it asked for, and each update converts the
   updated part onto the panel. Sizes up to the panel's are centred with black
   around; larger ones (up to four times the panel's sides) are scaled down to fit,
   keeping the aspect: at exactly 2:1 each panel pixel is the average of its
   four, otherwise each is the source pixel nearest its centre. */
#ifndef SDL_slcd_shadow_h
#define SDL_slcd_shadow_h

#include <stdint.h>

#include "SDL_video.h"

enum SLCD_Placement {
    SLCD_PANEL,   /* the panel's own mode: no shadow */
    SLCD_CENTRED, /* one shadow pixel a panel pixel */
    SLCD_HALVED,  /* 2:1, each panel pixel the average of four */
    SLCD_SCALED,  /* any other ratio: the nearest source pixel */
};

struct SLCD_Shadow {
    SLCD_Placement placement;
    const uint8_t* pixels;
    int pitch; /* bytes from row to row */
    int w, h;
    int bits; /* 8, 15, 16, 24 or 32 */
    /* The panel rectangle the shadow covers. */
    int outX, outY, outW, outH;
    /* 15 and 16 bits: the panel pixel of each of the 65536 values, or, for
       the 2:1 average, its channels spread 10 bits apart (red << 20 |
       green << 10 | blue) so that four of them add up without carries. */
    uint32_t* table;
    /* SLCD_SCALED: the byte offset in its row of each panel column's source
       pixel, and the source row of each panel row. */
    uint32_t* columns;
    uint16_t* rows;
    /* 2:1 from 24 bits: two source rows as panel pixels. */
    uint32_t* scratch;
    /* 2:1 from 8 bits: the palette spread as the 15/16-bit table is. */
    uint32_t* spreadPalette;
    /* 8 bits: the panel pixel of each index (256 of them, kept by the
       driver). A change shows at the next update, which then converts the
       whole screen. */
    uint32_t* palette;
    int paletteChanged;
    /* The gamma ramp's tables (SDL_slcd_gamma.h), which the driver owns, or
       null for the identity: every panel rectangle an update writes goes
       through them. A change of ramp makes the whole shadow due at the next
       update, as a palette change does. */
    const uint32_t* gamma;
    int gammaChanged;
};

/* Panel pixels: 0x00RRGGBB. */
/* Screens up to four times the panel's sides: a desktop program's window is
   often a little larger than 640x480 (a border around a game of that size),
   and SDL lists 640x480 too, the largest size that halves. */
enum {
    SLCD_PANEL_W = 320,
    SLCD_PANEL_H = 240,
    SLCD_HALF_W = 640,
    SLCD_HALF_H = 480,
    SLCD_MAX_W = 1280,
    SLCD_MAX_H = 960
};

#ifdef __cplusplus
extern "C" {
#endif

/* Whether a mode of this size and depth is offered (always through a shadow,
   except the panel's own 320x240x32). */
int SLCD_ModeOffered(int w, int h, int bits);

/* Works out the placement of a shadow that holds nothing yet (but its
   palette) and takes the tables the placement needs from the tracked heap.
   0, or -1 when the heap cannot give them (nothing is kept). */
int SLCD_ShadowSetUp(struct SLCD_Shadow* shadow, const void* pixels, int w, int h, int bits,
                     int pitch);
/* Gives back the tables; the shadow becomes the panel's mode. */
void SLCD_ShadowRelease(struct SLCD_Shadow* shadow);
void SLCD_ShadowSetColors(struct SLCD_Shadow* shadow, int first, int count,
                          const SDL_Color* colors);
/* Converts the rectangles (in the shadow's coordinates, clipped to it) onto
   the framebuffer, through the gamma ramp if there is one; all of the shadow
   after a palette or ramp change. */
void SLCD_ShadowUpdate(struct SLCD_Shadow* shadow, uint32_t* framebuffer, int numrects,
                       const SDL_Rect* rects);

/* The row conversions, in ARM assembly on the console (SDL_slcd_convert_arm.S).
   Convert16: count 15- or 16-bit pixels through the table; src on a halfword
   boundary. Convert8: count indices through the palette. Halve32 and Halve16:
   count panel pixels, each the average of two pixels of row0 and the two
   below them in row1; the rows on word boundaries. */
void SLCD_Convert16(uint32_t* dst, const uint16_t* src, int count, const uint32_t* table);
void SLCD_Convert8(uint32_t* dst, const uint8_t* src, int count, const uint32_t* palette);
void SLCD_Halve32(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, int count);
void SLCD_Halve16(uint32_t* dst, const uint16_t* row0, const uint16_t* row1, int count,
                  const uint32_t* spread);
/* Halve8: 2 * pairs panel pixels through the spread palette; the rows on
   word boundaries. */
void SLCD_Halve8(uint32_t* dst, const uint8_t* row0, const uint8_t* row1, int pairs,
                 const uint32_t* spread);
/* Convert24: 4 * groups packed 24-bit pixels; src on a word boundary. */
void SLCD_Convert24(uint32_t* dst, const uint8_t* src, int groups);
/* Scale32, Scale16 and Scale8: count panel pixels, each the pixel of row at
   the next byte offset of the list, as it is, through the table, or through
   the palette. */
void SLCD_Scale32(uint32_t* dst, const uint8_t* row, const uint32_t* offsets, int count);
void SLCD_Scale16(uint32_t* dst, const uint8_t* row, const uint32_t* offsets, int count,
                  const uint32_t* table);
void SLCD_Scale8(uint32_t* dst, const uint8_t* row, const uint32_t* offsets, int count,
                 const uint32_t* palette);

#ifdef __cplusplus
}
#endif

#endif
