/* LCD video driver: the panel's 320x240x32 mode over the firmware's
   framebuffer, and every other mode up to 1280x960 at 8, 15, 16, 24 or 32 bits
   through a shadow surface that each update converts onto the panel. */
#ifndef SDL_slcd_video_h
#define SDL_slcd_video_h

#include "SDL_config.h"

extern "C" {
#include "video/SDL_sysvideo.h"
}

#include <stdint.h>

#include "SDL_slcd_gamma.h"
#include "SDL_slcd_shadow.h"

struct SDL_PrivateVideoData {
    SDL_Rect modes[3];         /* 1280x960, 640x480, then the panel's 320x240 */
    SDL_Rect* SDL_modelist[4]; /* those, then null */
    int32_t w;
    int32_t h;
    void* buffer;      /* the shadow surface's pixels; null in the panel's mode */
    SLCD_Shadow shadow; /* how the shadow lands on the panel */
    uint32_t palette[256]; /* an 8-bit screen's, as panel pixels */
    /* A program that changes the palette twice without an update between
       (a fade with delays) sees each change at once from then on, until an
       update follows a change again. */
    int paletteAtOnce;
    int lastWasPalette;
    int shown; /* the mode has been updated once: its picture is on the panel */
    int cursorShown; /* what SDL last asked of SDL's own (invisible) arrow */
    /* The gamma ramp (SDL_slcd_gamma.h), null for the identity; the panel's
       mode keeps the program's pixels in `unramped` while a ramped frame is
       flushed. A ramp change waits for the next update, as a palette change
       does (the same two flags above say when it shows at once). */
    uint32_t* gamma;
    uint32_t* unramped;
    int gammaPending;
};

#endif
