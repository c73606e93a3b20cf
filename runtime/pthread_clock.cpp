// Time-outs of the POSIX threads: an absolute time on a clock, turned into
// the kernel ticks a wait lasts. The time is read the way the program read
// it to make its deadline: clock_gettime when the module links it, else, for
// the wall clock, gettimeofday or time. A module that links none of them
// cannot have read a clock either, and its times are counted on the kernel's
// tick from the start. Weak: a module pays for no clock it does not use.
#include "pthread_internal.h"

#include "runtime/firmware.h"
#include "runtime/thread.h"

#include <errno.h>
#include <sys/time.h>

extern "C" {
int clock_gettime(clockid_t clock, struct timespec* now) __attribute__((weak));
int gettimeofday(struct timeval* __restrict now, void* __restrict zone) __attribute__((weak));
time_t time(time_t* now) __attribute__((weak));
}

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kNsPerTick = int64_t{_THREAD_TICK_MS} * 1000000;
constexpr uint32_t kLongestWait = _WAIT_FOREVER - 1;

int64_t nowNs(clockid_t clock) {
    if (clock_gettime != nullptr) {
        struct timespec now;
        if (clock_gettime(clock, &now) == 0)
            return int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
    }
    if (clock == CLOCK_REALTIME) {
        struct timeval now;
        if (gettimeofday != nullptr && gettimeofday(&now, nullptr) == 0)
            return int64_t(now.tv_sec) * kNsPerSecond + int64_t(now.tv_usec) * 1000;
        // Whole seconds: a deadline made from them is reached no earlier.
        const time_t seconds = time != nullptr ? time(nullptr) : time_t(-1);
        if (seconds != time_t(-1))
            return int64_t(seconds) * kNsPerSecond;
    }
    return int64_t(OSTimeGet()) * kNsPerTick;
}

int64_t nsOf(const struct timespec* t) {
    return int64_t(t->tv_sec) * kNsPerSecond + t->tv_nsec;
}

} // namespace

extern "C" {

uint32_t _pthread_ticks_until(clockid_t clock, const struct timespec* abstime, int* error) {
    if (abstime->tv_nsec < 0 || abstime->tv_nsec >= kNsPerSecond) {
        *error = EINVAL;
        return 0;
    }
    *error = 0;
    const int64_t left = nsOf(abstime) - nowNs(clock);
    if (left <= 0)
        return 0;
    const int64_t ticks = (left + kNsPerTick - 1) / kNsPerTick;
    return ticks > int64_t{kLongestWait} ? kLongestWait : uint32_t(ticks);
}

int _pthread_time_reached(clockid_t clock, const struct timespec* abstime) {
    return nowNs(clock) >= nsOf(abstime);
}

} // extern "C"
