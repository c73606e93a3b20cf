/* The gamma ramp where the LCD driver writes the panel: three tables that
   take a panel pixel's channels (0x00RRGGBB) through SDL's ramps. The
   identity is no table at all, so a program that never sets a ramp pays
   nothing for them. */
#ifndef SDL_slcd_gamma_h
#define SDL_slcd_gamma_h

#include <stdint.h>

#include "SDL_stdinc.h"

/* 256 words for red (in place: value << 16), 256 for green (<< 8), 256 for
   blue: each channel through the top byte of its 16-bit ramp entry, as SDL
   takes a palette through the ramps. */
enum { SLCD_GAMMA_WORDS = 3 * 256 };

#ifdef __cplusplus
extern "C" {
#endif

/* Makes *table SDL's three ramps (768 entries: red, green, blue), or null
   for null ramps or the identity; the table comes from the tracked heap and
   is reused. 0, or -1 when the heap has no room (the table is then left as
   it was). */
int SLCD_GammaSet(uint32_t** table, const Uint16* ramps);
/* Gives back the table; *table becomes the identity. */
void SLCD_GammaRelease(uint32_t** table);
/* A panel rectangle through the table, in place; rows are the panel's. */
void SLCD_GammaRect(uint32_t* framebuffer, int x, int y, int w, int h, const uint32_t* table);
/* Shows a framebuffer that is the program's own screen (the panel's mode)
   through the table: ramped for the flush, then put back from `keep` (room
   for the whole panel), so the program finds its pixels as it drew them. */
void SLCD_GammaFlush(uint32_t* framebuffer, uint32_t* keep, const uint32_t* table);

#ifdef __cplusplus
}
#endif

#endif
