// gettimeofday over the wall clock (runtime/kernel_clock.cpp). The date is
// the firmware's, so settimeofday refuses, as it does for a user without the
// privilege; the time zone is always UTC (the C library's localtime follows
// TZ for itself).
#include "time_base.h"

#include <errno.h>
#include <sys/time.h>

extern "C" {

int gettimeofday(struct timeval* __restrict tv, void* __restrict tz) {
    if (tv != nullptr) {
        int64_t seconds;
        uint32_t micros;
        _realtime(&seconds, &micros);
        tv->tv_sec = static_cast<time_t>(seconds);
        tv->tv_usec = static_cast<suseconds_t>(micros);
    }
    if (tz != nullptr) {
        struct timezone* zone = static_cast<struct timezone*>(tz);
        zone->tz_minuteswest = 0;
        zone->tz_dsttime = 0;
    }
    return 0;
}

int settimeofday(const struct timeval* tv, const struct timezone* tz) {
    (void)tv, (void)tz;
    errno = EPERM;
    return -1;
}

} // extern "C"
