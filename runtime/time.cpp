// The C library's time: clock counts microseconds of kernel ticks (10,000 per
// tick); there is no calendar, so time, localtime and mktime answer fixed values.
#include "runtime/firmware.h"

#include <time.h>

namespace {

constexpr uint32_t kClockPerTick = 10000;

struct tm tm_storage;

} // namespace

extern "C" {

// The product is taken modulo 2^32, and 2^32 ticks are a whole multiple of
// 2^32 clock units: the kernel's own tick wrap leaves no jump in the clock.
clock_t clock(void) {
    return static_cast<clock_t>(static_cast<uint32_t>(OSTimeGet() * kClockPerTick));
}

time_t time(time_t* timer) {
    (void)timer;
    return -1;
}

struct tm* localtime(const time_t* timer) {
    (void)timer;
    return &tm_storage;
}

time_t mktime(struct tm* tm) {
    (void)tm;
    return 0;
}

} // extern "C"
