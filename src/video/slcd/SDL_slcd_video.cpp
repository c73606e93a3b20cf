/* The screen surface is the firmware's framebuffer itself: drawing lands in it
   directly and an update asks the firmware to show it. No shadow copy. */
#include "SDL_slcd_video.h"

#include <string.h>

#include "SDL_error.h"
#include "SDL_slcd_events_c.h"
#include "SDL_video.h"
#include "runtime/firmware.h"
#include "runtime/heap.h"

static const int SCREEN_W = 320;
static const int SCREEN_H = 240;
static const int SCREEN_BPP = 32;
static const int PIXEL_BYTES = 4;
static const size_t FRAMEBUFFER_BYTES = SCREEN_W * SCREEN_H * PIXEL_BYTES;

static int SLCD_Available(void) {
    return 1;
}

static void SLCD_DeleteDevice(SDL_VideoDevice* device) {
    _free(device->hidden);
    _free(device);
}

static int SLCD_VideoInit(SDL_VideoDevice* _this, SDL_PixelFormat* vformat) {
    // The mode lives in the device's own record: nothing to allocate, and
    // nothing left behind after SDL_Quit.
    SDL_Rect* mode = &_this->hidden->mode;
    mode->x = 0;
    mode->y = 0;
    mode->w = SCREEN_W;
    mode->h = SCREEN_H;
    _this->hidden->SDL_modelist[0] = mode;
    _this->hidden->SDL_modelist[1] = nullptr;

    vformat->Rmask = 0x00FF0000;
    vformat->Gmask = 0x0000FF00;
    vformat->Bmask = 0x000000FF;
    vformat->BitsPerPixel = SCREEN_BPP;
    vformat->BytesPerPixel = PIXEL_BYTES;
    // What SDL_GetVideoInfo reports before a mode is set, and what
    // SDL_SetVideoMode takes for a width or height of 0: the panel.
    _this->info.current_w = SCREEN_W;
    _this->info.current_h = SCREEN_H;

    // The panel keeps its old picture until the first update.
    memset(LCDGetFB(), 0, FRAMEBUFFER_BYTES);
    return 0;
}

static SDL_Rect** SLCD_ListModes(SDL_VideoDevice* _this, SDL_PixelFormat* format, Uint32) {
    if (format->BitsPerPixel != SCREEN_BPP) {
        return nullptr;
    }
    return _this->hidden->SDL_modelist;
}

// Only the full-screen flag survives: the screen is always a software surface,
// so SDL never asks for a hardware flip.
static SDL_Surface* SLCD_SetVideoMode(SDL_VideoDevice* _this, SDL_Surface* current, int width,
                                      int height, int bpp, Uint32 flags) {
    if (width != SCREEN_W || height != SCREEN_H || bpp != SCREEN_BPP) {
        SDL_SetError("Wrong format!");
        return nullptr;
    }
    current->flags = flags & SDL_FULLSCREEN;
    _this->hidden->w = current->w = width;
    _this->hidden->h = current->h = height;
    current->pitch = static_cast<Uint16>(current->w * PIXEL_BYTES);
    current->pixels = LCDGetFB();
    return current;
}

static int SLCD_SetColors(SDL_VideoDevice*, int, int, SDL_Color*) {
    return 1;
}

// Every update shows the whole framebuffer, whatever the rectangles.
static void SLCD_UpdateRects(SDL_VideoDevice*, int, SDL_Rect*) {
    LCDFlushFB();
}

// SDL frees the pixels of every surface it did not get preallocated right
// after this; the framebuffer belongs to the firmware and must not reach it.
static void SLCD_VideoQuit(SDL_VideoDevice* _this) {
    if (_this->screen != nullptr && _this->screen->pixels != nullptr) {
        _this->screen->pixels = nullptr;
    }
    SLCD_QuitEvents(_this);
}

static int SLCD_AllocHWSurface(SDL_VideoDevice*, SDL_Surface*) {
    return -1;
}

static void SLCD_FreeHWSurface(SDL_VideoDevice*, SDL_Surface*) {}

static int SLCD_LockHWSurface(SDL_VideoDevice*, SDL_Surface*) {
    return 0;
}

static void SLCD_UnlockHWSurface(SDL_VideoDevice*, SDL_Surface*) {}

static void fillOperations(SDL_VideoDevice* device) {
    device->VideoInit = SLCD_VideoInit;
    device->ListModes = SLCD_ListModes;
    device->SetVideoMode = SLCD_SetVideoMode;
    device->SetColors = SLCD_SetColors;
    device->UpdateRects = SLCD_UpdateRects;
    device->VideoQuit = SLCD_VideoQuit;
    device->AllocHWSurface = SLCD_AllocHWSurface;
    device->LockHWSurface = SLCD_LockHWSurface;
    device->UnlockHWSurface = SLCD_UnlockHWSurface;
    device->FreeHWSurface = SLCD_FreeHWSurface;
    device->InitOSKeymap = SLCD_InitOSKeymap;
    device->PumpEvents = SLCD_PumpEvents;
    device->free = SLCD_DeleteDevice;
}

static SDL_VideoDevice* SLCD_CreateDevice(int) {
    SDL_VideoDevice* device = static_cast<SDL_VideoDevice*>(_malloc(sizeof(SDL_VideoDevice)));
    if (device == nullptr) {
        SDL_OutOfMemory();
        return nullptr;
    }
    memset(device, 0, sizeof(SDL_VideoDevice));
    device->hidden = static_cast<SDL_PrivateVideoData*>(_malloc(sizeof(SDL_PrivateVideoData)));
    if (device->hidden == nullptr) {
        SDL_OutOfMemory();
        _free(device);
        return nullptr;
    }
    memset(device->hidden, 0, sizeof(SDL_PrivateVideoData));
    fillOperations(device);
    return device;
}

extern "C" {
VideoBootStrap SLCD_bootstrap = {"slcd", "SDL Vandro SLCD video driver", SLCD_Available,
                                 SLCD_CreateDevice};
}
