/* Key-status bits become SDL key events; the system's request to leave becomes
   SDL's quit event; the finger on the touch panel becomes SDL's mouse, button
   1, in the coordinates of the program's video mode. */
#include "SDL_slcd_events_c.h"

#include "SDL_keysym.h"
#include "SDL_mouse.h"
#include "SDL_stdinc.h"

extern "C" {
#include "events/SDL_events_c.h"
#include "events/SDL_sysevents.h"
}

#include "control.h"
#include "runtime/exit_task.h"
#include "runtime/firmware.h"

// 25 kernel ticks: buttons still held from before the module started must
// not turn into presses.
static const uint32_t STARTUP_LOCK = 250000;
static const int KEY_BITS = 32;

static SDLKey keymap[KEY_BITS];

// The finger as SDL's mouse: whether SDL was told of a press, and where the
// finger was last reported, in the mode's pixels. SDL's own pointer may have
// moved since (SDL_WarpMouse): it follows the finger again when it moves.
static bool fingerDown;
static bool fingerOffPicture; // landed outside the mode's picture: no press until lifted
static int fingerX;
static int fingerY;

extern "C" {
Uint8 vandroIgnoreOSEvents;
}

struct KeyBinding {
    int bit;
    SDLKey sym;
};

static const KeyBinding KEY_TABLE[] = {
    {7, SDLK_RETURN},     // Start
    {12, SDLK_LALT},      // B
    {14, SDLK_ESCAPE},    // Select
    {16, SDLK_SPACE},     // X
    {17, SDLK_TAB},       // L
    {18, SDLK_RIGHT},     // Right
    {20, SDLK_UP},        // Up
    {27, SDLK_DOWN},      // Down
    {28, SDLK_LEFT},      // Left
    {29, SDLK_LSHIFT},    // Y
    {30, SDLK_BACKSPACE}, // R
    {31, SDLK_LCTRL},     // A
};

extern "C" void SLCD_InitOSKeymap(SDL_VideoDevice*) {
    if (SDL_getenv("VANDRO_IGNORE_OS_EVENTS") != nullptr) {
        vandroIgnoreOSEvents = 1;
    }
    control_init();
    control_lock(STARTUP_LOCK);
    for (int i = 0; i < KEY_BITS; i++) {
        keymap[i] = SDLK_UNKNOWN;
    }
    for (const KeyBinding& binding : KEY_TABLE) {
        keymap[binding.bit] = binding.sym;
    }
    fingerDown = false;
    fingerOffPicture = false;
}

extern "C" void SLCD_QuitEvents(SDL_VideoDevice*) {
    control_term();
}

// The character a key types: SDL's codes below 128 are the ASCII characters
// of their keys (Return 13, Backspace 8, Tab 9, Escape 27, Space 32); the
// arrows and modifiers type none.
static Uint16 characterOf(SDLKey sym) {
    return sym > SDLK_UNKNOWN && sym < 128 ? static_cast<Uint16>(sym) : 0;
}

// As SDL's own drivers do, only a press carries its character.
static void reportKey(int bit, bool pressed) {
    SDL_keysym keysym;
    keysym.scancode = static_cast<Uint8>(bit);
    keysym.sym = keymap[bit];
    keysym.mod = KMOD_NONE;
    keysym.unicode = SDL_TranslateUNICODE && pressed ? characterOf(keymap[bit]) : 0;
    SDL_PrivateKeyboard(pressed ? SDL_PRESSED : SDL_RELEASED, &keysym);
}

// Where a panel point lies in the mode's own pixels: the panel's mode is the
// panel, a smaller mode sits centred in it, a larger one is scaled down to
// it (so a 640x480 mode gets twice the panel position). False for a point
// outside the mode's picture, which is then taken to its nearest edge.
extern "C" int SLCD_ModePoint(const SDL_PrivateVideoData* hidden, int px, int py, int* x, int* y) {
    const SLCD_Shadow& s = hidden->shadow;
    if (s.placement == SLCD_PANEL) {
        *x = px;
        *y = py;
        return 1;
    }
    int rx = px - s.outX;
    int ry = py - s.outY;
    const bool inside = rx >= 0 && ry >= 0 && rx < s.outW && ry < s.outH;
    rx = rx < 0 ? 0 : (rx >= s.outW ? s.outW - 1 : rx);
    ry = ry < 0 ? 0 : (ry >= s.outH ? s.outH - 1 : ry);
    *x = rx * s.w / s.outW;
    *y = ry * s.h / s.outH;
    return inside;
}

// A touch that starts outside a smaller mode's picture (on the black around
// it) is no press, nor is it when it slides in, until it lifts: the mode's
// program has nothing where it landed. Once pressed inside,
// the finger drags on to the picture's edge and lets go wherever it lifts.
// The press and the release come at SDL's pointer, brought to the finger by a
// motion first: a motion as the finger lands (no button held yet), then
// motions with button 1 held while it moves.
static void pumpTouch(SDL_VideoDevice* _this) {
    TP_POS touch;
    const bool pressed = Tp_Get_Pos(&touch) != 0;
    if (_this->screen == nullptr || _this->hidden->w == 0) {
        fingerDown = false; // no mode, no pointer
        return;
    }
    int x;
    int y;
    const bool inside = SLCD_ModePoint(_this->hidden, touch.x, touch.y, &x, &y) != 0;
    if (!fingerDown) {
        if (!pressed || fingerOffPicture || !inside) {
            fingerOffPicture = pressed;
            return;
        }
    }
    if (!fingerDown || x != fingerX || y != fingerY) {
        SDL_PrivateMouseMotion(0, 0, static_cast<Sint16>(x), static_cast<Sint16>(y));
        fingerX = x;
        fingerY = y;
    }
    if (pressed != fingerDown) {
        fingerDown = pressed;
        SDL_PrivateMouseButton(pressed ? SDL_PRESSED : SDL_RELEASED, SDL_BUTTON_LEFT, 0, 0);
    }
}

// Levels, not edges: a button pressed and let go between two pumps is not seen.
// A main loop that never waits still reads its events: the main task leaves
// main here when another task called exit.
extern "C" void SLCD_PumpEvents(SDL_VideoDevice* _this) {
    _exit_if_asked();
    control_poll();
    for (int bit = 0; bit < KEY_BITS; bit++) {
        control_state state = control_check(static_cast<uint32_t>(bit));
        if (state.changed) {
            reportKey(bit, state.pressed);
        }
    }
    pumpTouch(_this);
    if (!vandroIgnoreOSEvents && sys_judge_event(nullptr) < 0) {
        SDL_PrivateQuit();
    }
}
