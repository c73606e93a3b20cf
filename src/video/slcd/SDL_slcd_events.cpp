/* Key-status bits become SDL key events; the system's request to leave becomes
   SDL's quit event. */
#include "SDL_slcd_events_c.h"

#include "SDL_keysym.h"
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

// Levels, not edges: a button pressed and let go between two pumps is not seen.
// A main loop that never waits still reads its events: the main task leaves
// main here when another task called exit.
extern "C" void SLCD_PumpEvents(SDL_VideoDevice*) {
    _exit_if_asked();
    control_poll();
    for (int bit = 0; bit < KEY_BITS; bit++) {
        control_state state = control_check(static_cast<uint32_t>(bit));
        if (state.changed) {
            reportKey(bit, state.pressed);
        }
    }
    if (!vandroIgnoreOSEvents && sys_judge_event(nullptr) < 0) {
        SDL_PrivateQuit();
    }
}
