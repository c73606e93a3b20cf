/* The buttons and the touch panel, as the video device's event hooks. */
#ifndef SDL_slcd_events_c_h
#define SDL_slcd_events_c_h

#include "SDL_slcd_video.h"

/* Set once VANDRO_IGNORE_OS_EVENTS is found in SDL's environment: the
   system's requests to leave are then not looked at. */
extern "C" Uint8 vandroIgnoreOSEvents;

extern "C" void SLCD_InitOSKeymap(SDL_VideoDevice* _this);
/* Gives back what SLCD_InitOSKeymap took (the buttons' timer). */
extern "C" void SLCD_QuitEvents(SDL_VideoDevice* _this);
extern "C" void SLCD_PumpEvents(SDL_VideoDevice* _this);
/* Where panel pixel (px, py) lies in the mode's own pixels; 0 when it is
   outside the mode's picture (x and y are then its nearest edge). */
extern "C" int SLCD_ModePoint(const SDL_PrivateVideoData* hidden, int px, int py, int* x, int* y);

#endif
