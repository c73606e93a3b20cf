/* In the panel's own mode (320x240x32) the screen surface is the firmware's
   framebuffer itself: drawing lands in it directly and an update asks the
   firmware to show it, with no copy. Every other mode draws into a shadow
   surface of its own size and depth, which each update converts onto the
   panel (SDL_slcd_shadow.cpp) before showing it. */
#include "SDL_slcd_video.h"

#include <string.h>

extern "C" {
#include "video/SDL_pixels_c.h"
}
#include "video/default_cursor.h"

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
static const Uint32 PANEL_RMASK = 0x00FF0000;
static const Uint32 PANEL_GMASK = 0x0000FF00;
static const Uint32 PANEL_BMASK = 0x000000FF;

static int SLCD_Available(void) {
    return 1;
}

static void releaseShadow(SDL_PrivateVideoData* hidden);
static void SLCD_UpdateRects(SDL_VideoDevice* _this, int numrects, SDL_Rect* rects);
static void SLCD_UpdateShadowRects(SDL_VideoDevice* _this, int numrects, SDL_Rect* rects);

static void releaseGamma(SDL_PrivateVideoData* hidden) {
    SLCD_GammaRelease(&hidden->gamma);
    _free(hidden->unramped);
    hidden->unramped = nullptr;
}

// The panel's mode keeps the program's pixels while a ramped frame is
// flushed: room for them while there is a ramp, none without.
static bool keepRoomForRamp(SDL_PrivateVideoData* hidden) {
    if (hidden->gamma == nullptr) {
        _free(hidden->unramped);
        hidden->unramped = nullptr;
    } else if (hidden->unramped == nullptr) {
        hidden->unramped = static_cast<uint32_t*>(_malloc(FRAMEBUFFER_BYTES));
        if (hidden->unramped == nullptr) {
            return false;
        }
    }
    return true;
}

// The ramp SDL keeps for the program (it outlives modes) for a new mode of
// `bpp` bits: none for an 8-bit screen, whose palette SDL ramps itself.
static bool takeRamp(SDL_VideoDevice* _this, int bpp, bool panel) {
    SDL_PrivateVideoData* hidden = _this->hidden;
    if (SLCD_GammaSet(&hidden->gamma, bpp == 8 ? nullptr : _this->gamma) < 0) {
        return false;
    }
    // The mode in place until the new one is set follows the table.
    if (hidden->shadow.gamma != nullptr) {
        hidden->shadow.gamma = hidden->gamma;
    }
    if (!panel) {
        _free(hidden->unramped);
        hidden->unramped = nullptr;
        return true;
    }
    return keepRoomForRamp(hidden);
}

// Shows the framebuffer: in the panel's mode through the ramp, if any (the
// other modes wrote it ramped already).
static void flushPanel(SDL_PrivateVideoData* hidden) {
    hidden->gammaPending = 0;
    if (hidden->unramped != nullptr && hidden->shadow.placement == SLCD_PANEL) {
        SLCD_GammaFlush(static_cast<uint32_t*>(LCDGetFB()), hidden->unramped, hidden->gamma);
    } else {
        LCDFlushFB();
    }
}

static void SLCD_DeleteDevice(SDL_VideoDevice* device) {
    releaseShadow(device->hidden); // given back at VideoQuit already, as SDL goes
    releaseGamma(device->hidden);
    _free(device->hidden);
    _free(device);
}

static int SLCD_VideoInit(SDL_VideoDevice* _this, SDL_PixelFormat* vformat) {
    // The modes live in the device's own record: nothing to allocate, and
    // nothing left behind after SDL_Quit. Largest first, as SDL lists them;
    // with any size up to the largest taken (SDL_VideoModeOK asks for no
    // more), these say what a program may ask for: the largest, the largest
    // that halves, and the panel's own.
    SDL_PrivateVideoData* hidden = _this->hidden;
    hidden->modes[0] = SDL_Rect{0, 0, SLCD_MAX_W, SLCD_MAX_H};
    hidden->modes[1] = SDL_Rect{0, 0, SLCD_HALF_W, SLCD_HALF_H};
    hidden->modes[2] = SDL_Rect{0, 0, SCREEN_W, SCREEN_H};
    for (int i = 0; i < 3; i++) {
        hidden->SDL_modelist[i] = &hidden->modes[i];
    }
    hidden->SDL_modelist[3] = nullptr;
    _this->handles_any_size = 1;

    vformat->Rmask = PANEL_RMASK;
    vformat->Gmask = PANEL_GMASK;
    vformat->Bmask = PANEL_BMASK;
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
    if (!SLCD_ModeOffered(SCREEN_W, SCREEN_H, format->BitsPerPixel)) {
        return nullptr;
    }
    return _this->hidden->SDL_modelist;
}

static void releaseShadow(SDL_PrivateVideoData* hidden) {
    SLCD_ShadowRelease(&hidden->shadow);
    _free(hidden->buffer);
    hidden->buffer = nullptr;
}

// The panel's mode. Only the full-screen flag survives: the screen is always
// a software surface, so SDL never asks for a hardware flip.
static SDL_Surface* setPanelMode(SDL_VideoDevice* _this, SDL_Surface* current, Uint32 flags) {
    SDL_PixelFormat* f = current->format;
    if (f != nullptr && (f->BitsPerPixel != SCREEN_BPP || f->Rmask != PANEL_RMASK ||
                         f->Gmask != PANEL_GMASK || f->Bmask != PANEL_BMASK)) {
        if (SDL_ReallocFormat(current, SCREEN_BPP, PANEL_RMASK, PANEL_GMASK, PANEL_BMASK, 0) ==
            nullptr) {
            return nullptr;
        }
    }
    if (!takeRamp(_this, SCREEN_BPP, true)) {
        SDL_OutOfMemory();
        return nullptr;
    }
    releaseShadow(_this->hidden);
    _this->UpdateRects = SLCD_UpdateRects;
    _this->hidden->shown = 0;
    current->flags = flags & SDL_FULLSCREEN;
    _this->hidden->w = current->w = SCREEN_W;
    _this->hidden->h = current->h = SCREEN_H;
    current->pitch = static_cast<Uint16>(current->w * PIXEL_BYTES);
    current->pixels = LCDGetFB();
    return current;
}

struct Masks {
    Uint32 r, g, b;
};

static Masks masksOf(int bpp) {
    switch (bpp) {
    case 15:
        return {0x7C00, 0x03E0, 0x001F};
    case 16:
        return {0xF800, 0x07E0, 0x001F};
    case 24:
    case 32:
        return {PANEL_RMASK, PANEL_GMASK, PANEL_BMASK};
    default: // 8: a palette
        return {0, 0, 0};
    }
}

// Any other mode: a shadow surface of the size and depth asked for, with the
// panel black around or beneath it.
static SDL_Surface* setShadowMode(SDL_VideoDevice* _this, SDL_Surface* current, int width,
                                  int height, int bpp, Uint32 flags) {
    SDL_PrivateVideoData* hidden = _this->hidden;
    const int bytes = (bpp + 7) / 8;
    const int pitch = (width * bytes + 3) & ~3;
    void* buffer = _malloc(static_cast<size_t>(pitch) * height);
    if (buffer == nullptr) {
        SDL_OutOfMemory();
        return nullptr;
    }
    SLCD_Shadow fresh = SLCD_Shadow();
    fresh.palette = hidden->palette;
    if (SLCD_ShadowSetUp(&fresh, buffer, width, height, bpp, pitch) < 0) {
        _free(buffer);
        SDL_OutOfMemory();
        return nullptr;
    }
    const Masks m = masksOf(bpp);
    if (SDL_ReallocFormat(current, bpp, m.r, m.g, m.b, 0) == nullptr) {
        SLCD_ShadowRelease(&fresh);
        _free(buffer);
        return nullptr;
    }
    if (!takeRamp(_this, bpp, false)) {
        SLCD_ShadowRelease(&fresh);
        _free(buffer);
        SDL_OutOfMemory();
        return nullptr;
    }
    fresh.gamma = hidden->gamma;
    // Only now that nothing can fail does the old mode go.
    releaseShadow(hidden);
    hidden->shadow = fresh;
    hidden->buffer = buffer;
    hidden->paletteAtOnce = 0;
    hidden->lastWasPalette = 0;
    hidden->shown = 0;
    _this->UpdateRects = SLCD_UpdateShadowRects;
    // An 8-bit screen's palette is this driver's: SDL hands every change of
    // the physical palette to SLCD_SetColors.
    current->flags = (flags & SDL_FULLSCREEN) | (bpp == 8 ? SDL_HWPALETTE : 0);
    hidden->w = current->w = width;
    hidden->h = current->h = height;
    current->pitch = static_cast<Uint16>(pitch);
    current->pixels = buffer;
    memset(buffer, 0, static_cast<size_t>(pitch) * height);
    memset(LCDGetFB(), 0, FRAMEBUFFER_BYTES);
    return current;
}

static SDL_Surface* SLCD_SetVideoMode(SDL_VideoDevice* _this, SDL_Surface* current, int width,
                                      int height, int bpp, Uint32 flags) {
    if (!SLCD_ModeOffered(width, height, bpp)) {
        SDL_SetError("Wrong format!");
        return nullptr;
    }
    if (width == SCREEN_W && height == SCREEN_H && bpp == SCREEN_BPP) {
        return setPanelMode(_this, current, flags);
    }
    return setShadowMode(_this, current, width, height, bpp, flags);
}

// The physical palette of an 8-bit screen; any other depth has none. A change
// shows at the next update, which then converts the whole screen; a second
// change before that update shows at once, and so does every change after it
// until an update follows one again: a program that fades with delays and no
// updates sees its fade, one that changes the palette and then updates pays
// one conversion and one flush a frame. Before a mode's first update nothing
// of it is on the panel, and nothing is shown.
static int SLCD_SetColors(SDL_VideoDevice* _this, int first, int count, SDL_Color* colors) {
    SDL_PrivateVideoData* hidden = _this->hidden;
    SLCD_Shadow* shadow = &hidden->shadow;
    const bool pending = shadow->paletteChanged != 0;
    SLCD_ShadowSetColors(shadow, first, count, colors);
    hidden->lastWasPalette = 1;
    if (shadow->placement != SLCD_PANEL && hidden->shown && (pending || hidden->paletteAtOnce)) {
        hidden->paletteAtOnce = 1;
        SLCD_ShadowUpdate(shadow, static_cast<uint32_t*>(LCDGetFB()), 0, nullptr);
        flushPanel(hidden);
    }
    return 1;
}

// A new ramp (SDL has kept it for later modes too). It changes every pixel
// on the panel, and shows as a palette change does: at the next update,
// which then converts the whole screen, or at once for a program that
// changes it again before updating (a fade done with the ramp alone).
static int SLCD_SetGammaRamp(SDL_VideoDevice* _this, Uint16* ramp) {
    SDL_PrivateVideoData* hidden = _this->hidden;
    const bool panel = hidden->shadow.placement == SLCD_PANEL;
    if (SLCD_GammaSet(&hidden->gamma, ramp) < 0 || (panel && !keepRoomForRamp(hidden))) {
        // Refused whole: the panel goes on without a ramp.
        releaseGamma(hidden);
        hidden->shadow.gamma = nullptr;
        SDL_OutOfMemory();
        return -1;
    }
    hidden->shadow.gamma = hidden->shadow.bits == 8 ? nullptr : hidden->gamma;
    hidden->shadow.gammaChanged = 1;
    const bool pending = hidden->gammaPending != 0;
    hidden->gammaPending = 1;
    hidden->lastWasPalette = 1;
    if (hidden->shown && (pending || hidden->paletteAtOnce)) {
        hidden->paletteAtOnce = 1;
        SLCD_ShadowUpdate(&hidden->shadow, static_cast<uint32_t*>(LCDGetFB()), 0, nullptr);
        flushPanel(hidden);
    }
    return 0;
}

// The panel's mode: every update shows the whole framebuffer, whatever the
// rectangles.
static void SLCD_UpdateRects(SDL_VideoDevice* _this, int, SDL_Rect*) {
    SDL_PrivateVideoData* hidden = _this->hidden;
    if (hidden->lastWasPalette) {
        hidden->lastWasPalette = 0;
        hidden->paletteAtOnce = 0;
    }
    hidden->shown = 1;
    flushPanel(hidden);
}

// Any other mode: the rectangles are converted first. SetVideoMode puts the
// one of the two that the mode needs into the device record, so the panel's
// mode pays nothing for the others.
static void SLCD_UpdateShadowRects(SDL_VideoDevice* _this, int numrects, SDL_Rect* rects) {
    SDL_PrivateVideoData* hidden = _this->hidden;
    if (hidden->lastWasPalette) {
        hidden->lastWasPalette = 0;
        hidden->paletteAtOnce = 0;
    }
    hidden->shown = 1;
    SLCD_ShadowUpdate(&hidden->shadow, static_cast<uint32_t*>(LCDGetFB()), numrects, rects);
    flushPanel(hidden);
}

// SDL frees the pixels of every surface it did not get preallocated right
// after this; the framebuffer belongs to the firmware and must not reach it,
// and the shadow goes back to the heap here.
static void SLCD_VideoQuit(SDL_VideoDevice* _this) {
    if (_this->screen != nullptr && _this->screen->pixels != nullptr) {
        _this->screen->pixels = nullptr;
    }
    releaseShadow(_this->hidden);
    releaseGamma(_this->hidden);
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

// On a touch panel the finger is the pointer: SDL's own arrow is not drawn.
// SDL draws its arrow into the screen unless the driver shows a cursor
// itself: for the arrow this driver says it does, and shows nothing. A
// cursor the program makes is no window-system cursor (null), so SDL draws
// it itself, as software cursors go, at the pointer: where the finger is.
// SDL's arrow updated the screen each time it appeared or went (the first
// time as SDL starts, again when a program hides it); the panel is shown at
// those moments still, so that a program's frames and timing stay what they
// were with SDL's arrow, which a program hides before drawing.
struct WMcursor {
    int unused;
};

static WMcursor* SLCD_CreateWMCursor(SDL_VideoDevice*, Uint8* data, Uint8* mask, int w, int h,
                                     int hotX, int hotY) {
    static WMcursor arrow;
    const bool isArrow = w == DEFAULT_CWIDTH && h == DEFAULT_CHEIGHT && hotX == DEFAULT_CHOTX &&
                         hotY == DEFAULT_CHOTY &&
                         memcmp(data, default_cdata, sizeof default_cdata) == 0 &&
                         memcmp(mask, default_cmask, sizeof default_cmask) == 0;
    return isArrow ? &arrow : nullptr;
}

static void SLCD_FreeWMCursor(SDL_VideoDevice*, WMcursor*) {}

static int SLCD_ShowWMCursor(SDL_VideoDevice* _this, WMcursor* cursor) {
    const int shown = cursor != nullptr;
    if (shown != _this->hidden->cursorShown) {
        _this->hidden->cursorShown = shown;
        flushPanel(_this->hidden);
    }
    return 1;
}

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
    device->CreateWMCursor = SLCD_CreateWMCursor;
    device->FreeWMCursor = SLCD_FreeWMCursor;
    device->ShowWMCursor = SLCD_ShowWMCursor;
    // No GetGammaRamp: SDL then starts from the identity, as the panel does,
    // and keeps the program's ramps itself.
    device->SetGammaRamp = SLCD_SetGammaRamp;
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
    device->hidden->shadow.palette = device->hidden->palette;
    fillOperations(device);
    return device;
}

extern "C" {
VideoBootStrap SLCD_bootstrap = {"slcd", "SDL Vandro SLCD video driver", SLCD_Available,
                                 SLCD_CreateDevice};
}
