// clock counts microseconds of kernel ticks (10,000 per tick). The other
// clocks and the calendar: runtime/kernel_clock.cpp and the files it names.
#include "runtime/firmware.h"

#include <time.h>

namespace {

constexpr uint32_t kClockPerTick = 10000;

} // namespace

extern "C" {

// The product is taken modulo 2^32, and 2^32 ticks are a whole multiple of
// 2^32 clock units: the kernel's own tick wrap leaves no jump in the clock.
clock_t clock(void) {
    return static_cast<clock_t>(static_cast<uint32_t>(OSTimeGet() * kClockPerTick));
}

} // extern "C"
