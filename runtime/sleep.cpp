// Sleeps over the kernel's delays. A sleep is rounded up to whole ticks
// (10 ms), counted from the tick in progress, and ends at a tick: every clock
// of the module (runtime/kernel_clock.cpp) then measures at least the time
// asked and less than a tick more. Nothing interrupts a sleep (signals come
// only from the module itself); the main task leaves main after it when
// another task called exit meanwhile, as after SDL_Delay.
#include "runtime/exit_task.h"
#include "runtime/firmware.h"
#include "time_base.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr uint16_t kLongestDelay = 0xFFFF;
// Past this a sleep is as good as for ever, and the arithmetic stays in range.
constexpr uint64_t kLongestSeconds = 1000000000000ull;

// Microseconds to whole ticks, rounded up.
uint64_t ticksFor(uint64_t micros) {
    const uint32_t tick = _tick_micros();
    return micros / tick + (micros % tick != 0);
}

// A duration in microseconds, the nanoseconds rounded up.
uint64_t microsOf(const struct timespec* ts) {
    const uint64_t seconds = static_cast<uint64_t>(ts->tv_sec);
    return (seconds < kLongestSeconds ? seconds : kLongestSeconds) * 1000000 +
           (static_cast<uint32_t>(ts->tv_nsec) + 999) / 1000;
}

bool valid(const struct timespec* ts) {
    return ts != nullptr && ts->tv_sec >= 0 && ts->tv_nsec >= 0 && ts->tv_nsec < 1000000000;
}

} // namespace

extern "C" {

void _sleep_ticks(uint64_t ticks) {
    const uint64_t end = _kernel_ticks() + ticks;
    for (uint64_t now = _kernel_ticks(); now < end; now = _kernel_ticks()) {
        const uint64_t left = end - now;
        OSTimeDly(left < kLongestDelay ? static_cast<uint16_t>(left) : kLongestDelay);
        _exit_if_asked();
    }
}

int nanosleep(const struct timespec* request, struct timespec* remaining) {
    (void)remaining; // only an interrupted sleep has some left
    if (!valid(request)) {
        errno = EINVAL;
        return -1;
    }
    _sleep_ticks(ticksFor(microsOf(request)));
    return 0;
}

// Returns the error instead of setting errno, as POSIX has it.
int clock_nanosleep(clockid_t id, int flags, const struct timespec* request,
                    struct timespec* remaining) {
    (void)remaining;
    uint64_t now = 0;
    if (id == CLOCK_REALTIME)
        now = static_cast<uint64_t>(_realtime_micros());
    else if (id == CLOCK_MONOTONIC)
        now = _monotonic_micros();
    else
        return EINVAL;
    if (!valid(request))
        return EINVAL;
    uint64_t micros = microsOf(request);
    if (flags & TIMER_ABSTIME)
        micros = micros > now ? micros - now : 0;
    _sleep_ticks(ticksFor(micros));
    return 0;
}

unsigned sleep(unsigned seconds) {
    _sleep_ticks(ticksFor(static_cast<uint64_t>(seconds) * 1000000));
    return 0;
}

int usleep(useconds_t micros) {
    _sleep_ticks(ticksFor(micros));
    return 0;
}

} // extern "C"
