/* SDL's ticks and delays over the kernel's tick counter. A kernel tick is
   about 10 ms; SDL's milliseconds count 10.01 of them per tick. */
#include "SDL_config.h"

#include "SDL_timer.h"

extern "C" {
#include "timer/SDL_systimer.h"
}

#include "runtime/exit_task.h"
#include "runtime/firmware.h"

// The kernel's tick count is 32 bits wide and wraps after 2^32 ticks (about
// 497 days at 10 ms). SDL's clock runs on the count extended past that wrap:
// each reading is placed after the one before, and the number of wraps seen
// so far gives the high word. Without it the milliseconds would jump back at
// the wrap, as 2^32 ticks are not a whole number of 2^32 ms.
static Uint32 lastTicks;
static Uint32 wraps;

// Milliseconds are 10.01 a tick, truncated, and wrap around past 2^32 as
// SDL's milliseconds do on every platform: the game takes its time
// differences by unsigned subtraction, so it keeps running across the wrap.
static const Uint32 MS_PER_TICK_NUMERATOR = 1001;
static const Uint32 MS_PER_TICK_DENOMINATOR = 100;
static const double MS_PER_TICK = 10.01;
static const Uint32 LONG_DELAY_MS = 5000;

static Uint32 start;

// Every task reads the time: the reading and the update of the wrap count
// are one step, or a task preempted in between would count a wrap twice.
static Uint64 kernelTicks(void) {
    Uint32 saved = OSCPUSaveSR();
    Uint32 ticks = OSTimeGet();
    if (ticks < lastTicks) {
        wraps++;
    }
    lastTicks = ticks;
    Uint64 extended = (static_cast<Uint64>(wraps) << 32) | ticks;
    OSCPURestoreSR(saved);
    return extended;
}

static Uint32 ticksToMs(Uint64 ticks) {
    return static_cast<Uint32>(ticks * MS_PER_TICK_NUMERATOR / MS_PER_TICK_DENOMINATOR);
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

// Wraps count from here on: SDL's clock is continuous from its start.
extern "C" void SDL_StartTicks(void) {
    wraps = 0;
    lastTicks = 0;
    start = ticksToMs(kernelTicks());
}

extern "C" Uint32 SDL_GetTicks(void) {
    return ticksToMs(kernelTicks()) - start;
}

// The main task leaves main here when another task called exit meanwhile.
extern "C" void SDL_Delay(Uint32 ms) {
    OSTimeDly(msToDelayTicks(ms));
    _exit_if_asked();
}

// SDL's timer backend hooks start the timer thread: SDL_systimer_thread.cpp.
