// Measures SDL's ticks and delays against the kernel's tick counter, whose
// pace the simulator keeps in virtual time.
#include "SDL.h"
#include "report.h"
#include "runtime/firmware.h"

static void measureDelay(Uint32 ms) {
    Uint32 ticksBefore = OSTimeGet();
    Uint32 msBefore = SDL_GetTicks();
    SDL_Delay(ms);
    Uint32 slept = OSTimeGet() - ticksBefore;
    report("delay %lu slept %lu ticks, %lu ms", (unsigned long)ms, (unsigned long)slept,
           (unsigned long)(SDL_GetTicks() - msBefore));
}

// SDL_Delay(1) hands the kernel 0 ticks: a polling loop over it never yields.
static void measurePollingLoop() {
    Uint32 ticksBefore = OSTimeGet();
    for (int i = 0; i < 1000; i++) {
        SDL_Delay(1);
    }
    report("1000 delays of 1 ms took %lu ticks", (unsigned long)(OSTimeGet() - ticksBefore));
}

int main(int, char**) {
    if (SDL_Init(SDL_INIT_TIMER) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    report("start tick %lu ticks %lu", (unsigned long)OSTimeGet(), (unsigned long)SDL_GetTicks());
    static const Uint32 delays[] = {0, 1, 9, 10, 15, 100, 1000, 5000, 5001, 700000};
    for (Uint32 ms : delays) {
        measureDelay(ms);
    }
    measurePollingLoop();
    report("end tick %lu ticks %lu", (unsigned long)OSTimeGet(), (unsigned long)SDL_GetTicks());
    SDL_Quit();
    return 0;
}
