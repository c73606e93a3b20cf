/* LCD video driver: one 320x240x32 mode over the firmware's framebuffer. */
#ifndef SDL_slcd_video_h
#define SDL_slcd_video_h

#include "SDL_config.h"

extern "C" {
#include "video/SDL_sysvideo.h"
}

#include <stdint.h>

struct SDL_PrivateVideoData {
    SDL_Rect mode;             /* the panel's one mode */
    SDL_Rect* SDL_modelist[2]; /* that mode, then null */
    int32_t w;
    int32_t h;
    void* buffer; /* unused: the screen is the firmware's framebuffer */
};

#endif
