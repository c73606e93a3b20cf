// The console's buttons as joystick 0: what SDL says of the device, then every
// joystick and key event an input script (joystick.script) brings, each on a
// line of its own, until 3 s. SDL_INIT_EVERYTHING must succeed, with no
// CD-ROM drive.
#include "SDL.h"
#include "report.h"

static void reportEvent(const SDL_Event& e) {
    const unsigned long now = SDL_GetTicks();
    switch (e.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        report("%lu button %d %s", now, e.jbutton.button,
               e.type == SDL_JOYBUTTONDOWN ? "down" : "up");
        break;
    case SDL_JOYHATMOTION:
        report("%lu hat %d %d", now, e.jhat.hat, e.jhat.value);
        break;
    case SDL_JOYAXISMOTION:
        report("%lu axis %d %d", now, e.jaxis.axis, e.jaxis.value);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        report("%lu key %d %s", now, e.key.keysym.sym, e.type == SDL_KEYDOWN ? "down" : "up");
        break;
    default:
        break;
    }
}

int main(int, char**) {
    if (SDL_Init(SDL_INIT_EVERYTHING) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    report("cdrom drives %d", SDL_CDNumDrives());
    report("joysticks %d name %s", SDL_NumJoysticks(), SDL_JoystickName(0));
    if (SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE) == nullptr) {
        report("no video mode: %s", SDL_GetError());
        return 1;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(0);
    if (joystick == nullptr) {
        report("SDL_JoystickOpen failed: %s", SDL_GetError());
        return 1;
    }
    report("axes %d hats %d balls %d buttons %d", SDL_JoystickNumAxes(joystick),
           SDL_JoystickNumHats(joystick), SDL_JoystickNumBalls(joystick),
           SDL_JoystickNumButtons(joystick));
    report("second joystick %s", SDL_JoystickOpen(1) == nullptr ? "refused" : "opened");
    while (SDL_GetTicks() < 3000) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            reportEvent(event);
        SDL_Delay(10);
    }
    SDL_JoystickClose(joystick);
    SDL_Quit();
    report("done");
    return 0;
}
