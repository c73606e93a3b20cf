/* The console's buttons as joystick 0: the twelve buttons as joystick
   buttons, the direction pad also as hat 0 and as axes 0 (left -, right +)
   and 1 (up -, down +). Read from the firmware's key status, whose bits are
   those of the key events (src/video/slcd/SDL_slcd_events.cpp), which go on
   as they are. */
#include "SDL_config.h"

#include "SDL_events.h"
#include "SDL_joystick.h"

extern "C" {
#include "joystick/SDL_joystick_c.h"
#include "joystick/SDL_sysjoystick.h"
}

#include "control.h"
#include "runtime/firmware.h"

namespace {

constexpr Sint16 kAxisFull = 32767;

// Key-status bits, in joystick button order.
constexpr int kBitA = 31, kBitB = 12, kBitX = 16, kBitY = 29, kBitL = 17, kBitR = 30;
constexpr int kBitSelect = 14, kBitStart = 7;
constexpr int kBitUp = 20, kBitDown = 27, kBitLeft = 28, kBitRight = 18;

const int kButtonBits[] = {kBitA,      kBitB,     kBitX,  kBitY,    kBitL,    kBitR,
                           kBitSelect, kBitStart, kBitUp, kBitDown, kBitLeft, kBitRight};
constexpr int kButtons = sizeof(kButtonBits) / sizeof(kButtonBits[0]);

bool held(Uint32 status, int bit) {
    return (status >> bit) & 1u;
}

// -1, 0 or +1 along one line of the pad; both ends held cancel out.
int direction(Uint32 status, int negative, int positive) {
    return (held(status, positive) ? 1 : 0) - (held(status, negative) ? 1 : 0);
}

} // namespace

extern "C" {

int SDL_SYS_JoystickInit(void) {
    return 1;
}

const char* SDL_SYS_JoystickName(int index) {
    return index == 0 ? "Vandro buttons" : nullptr;
}

// SDL itself refuses an index other than 0.
int SDL_SYS_JoystickOpen(SDL_Joystick* joystick) {
    joystick->naxes = 2;
    joystick->nhats = 1;
    joystick->nballs = 0;
    joystick->nbuttons = kButtons;
    joystick->hwdata = nullptr;
    return 0;
}

// Reports what changed since the joystick's recorded state, which starts all
// released and centred: a button already held when the joystick opens is
// reported as pressed by the first update.
void SDL_SYS_JoystickUpdate(SDL_Joystick* joystick) {
    KEY_STATUS keys;
    kbd_get_status(&keys);
    const Uint32 status = keys.status;

    for (int i = 0; i < kButtons; ++i) {
        const Uint8 state = held(status, kButtonBits[i]) ? SDL_PRESSED : SDL_RELEASED;
        if (joystick->buttons[i] != state)
            SDL_PrivateJoystickButton(joystick, static_cast<Uint8>(i), state);
    }

    const int x = direction(status, kBitLeft, kBitRight);
    const int y = direction(status, kBitUp, kBitDown);
    Uint8 hat = SDL_HAT_CENTERED;
    if (y < 0)
        hat |= SDL_HAT_UP;
    if (y > 0)
        hat |= SDL_HAT_DOWN;
    if (x < 0)
        hat |= SDL_HAT_LEFT;
    if (x > 0)
        hat |= SDL_HAT_RIGHT;
    if (joystick->hats[0] != hat)
        SDL_PrivateJoystickHat(joystick, 0, hat);

    const Sint16 axes[2] = {static_cast<Sint16>(x * kAxisFull), static_cast<Sint16>(y * kAxisFull)};
    for (Uint8 axis = 0; axis < 2; ++axis) {
        if (joystick->axes[axis] != axes[axis])
            SDL_PrivateJoystickAxis(joystick, axis, axes[axis]);
    }
}

void SDL_SYS_JoystickClose(SDL_Joystick* joystick) {
    joystick->hwdata = nullptr;
}

void SDL_SYS_JoystickQuit(void) {}

} // extern "C"
