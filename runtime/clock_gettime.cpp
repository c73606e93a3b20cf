// The POSIX clocks: CLOCK_REALTIME, the wall clock, and CLOCK_MONOTONIC, the
// time since the console started (runtime/kernel_clock.cpp); Linux's other
// names for them are accepted too. Both advance a tick at a time, which is
// their resolution. CPU-time clocks are not kept: the kernel does not count
// a task's time.
#define _GNU_SOURCE 1 // for Linux's names of the clocks
#include "time_base.h"

#include <errno.h>
#include <time.h>

namespace {

enum class Kind { Real, Monotonic, None };

Kind kindOf(clockid_t id) {
    switch (id) {
    case CLOCK_REALTIME:
    case CLOCK_REALTIME_COARSE:
        return Kind::Real;
    case CLOCK_MONOTONIC:
    case CLOCK_MONOTONIC_RAW:
    case CLOCK_MONOTONIC_COARSE:
    case CLOCK_BOOTTIME:
        return Kind::Monotonic;
    default:
        return Kind::None;
    }
}

void put(struct timespec* ts, uint64_t micros) {
    ts->tv_sec = static_cast<time_t>(micros / 1000000);
    ts->tv_nsec = static_cast<long>(micros % 1000000) * 1000;
}

void putDate(struct timespec* ts) {
    int64_t seconds;
    uint32_t micros;
    _realtime(&seconds, &micros);
    ts->tv_sec = static_cast<time_t>(seconds);
    ts->tv_nsec = static_cast<long>(micros) * 1000;
}

int fail(int error) {
    errno = error;
    return -1;
}

} // namespace

extern "C" {

int clock_gettime(clockid_t id, struct timespec* ts) {
    const Kind kind = kindOf(id);
    if (kind == Kind::None)
        return fail(EINVAL);
    if (kind == Kind::Real)
        putDate(ts);
    else
        put(ts, _monotonic_micros());
    return 0;
}

int clock_getres(clockid_t id, struct timespec* res) {
    if (kindOf(id) == Kind::None)
        return fail(EINVAL);
    if (res != nullptr)
        put(res, _tick_micros());
    return 0;
}

// The date is the firmware's; the monotonic clock cannot be set anywhere.
int clock_settime(clockid_t id, const struct timespec* ts) {
    (void)ts;
    return fail(kindOf(id) == Kind::Real ? EPERM : EINVAL);
}

int timespec_get(struct timespec* ts, int base) {
    if (base != TIME_UTC)
        return 0;
    putDate(ts);
    return base;
}

} // extern "C"
