/* SDL's ticks and delays over the kernel's tick counter. A kernel tick is
   about 10 ms; SDL's milliseconds count 10.01 of them per tick. */
#include "SDL_config.h"

#include "SDL_timer.h"

extern "C" {
#include "timer/SDL_systimer.h"
}

#include "runtime/firmware.h"

// Ticks are converted in double precision and truncated. Past 2^32 the count
// wraps around, as SDL's milliseconds do on every platform: the game takes its
// time differences by unsigned subtraction, so it keeps running across the
// wrap (about 49.7 days after the console started).
static const double MS_PER_TICK = 10.01;
static const Uint32 LONG_DELAY_MS = 5000;

static Uint32 start;

static Uint32 ticksToMs(Uint32 ticks) {
    double ms = static_cast<double>(ticks) * MS_PER_TICK;
    return static_cast<Uint32>(static_cast<unsigned long long>(ms));
}

// Short delays round down to whole 10 ms ticks, so SDL_Delay(1) does not
// yield. The kernel's delay argument is 16 bits wide: a long delay keeps only
// the low 16 bits of its tick count.
static Uint16 msToDelayTicks(Uint32 ms) {
    if (ms <= LONG_DELAY_MS) {
        return static_cast<Uint16>(ms / 10);
    }
    Uint32 ticks = static_cast<Uint32>(static_cast<double>(ms) / MS_PER_TICK);
    return static_cast<Uint16>(ticks & 0xFFFFu);
}

extern "C" void SDL_StartTicks(void) {
    start = ticksToMs(OSTimeGet());
}

extern "C" Uint32 SDL_GetTicks(void) {
    return ticksToMs(OSTimeGet()) - start;
}

extern "C" void SDL_Delay(Uint32 ms) {
    OSTimeDly(msToDelayTicks(ms));
}

// SDL's timer backend hooks start the timer thread: SDL_systimer_thread.cpp.
