/*
 * Checks that rt_clock reports the fake firmware's ticks times ten thousand, wrapped to 32 bits.
 */
#include "fixture.h"

namespace {

using TimeTest = RuntimeTest;

TEST_F(TimeTest, ClockCountsTenThousandPerTickModulo32Bits) {
    struct Case {
        uint32_t ticks;
        uint32_t clock;
    };
    // 429497 × 10000 = 4294970000, which less 2^32 leaves 2704.
    for (Case c : {Case{0, 0}, Case{1, 10000}, Case{429496, 4294960000u}, Case{429497, 2704},
                   Case{0xFFFFFFFF, 0xFFFFD8F0}}) {
        fw().ticks = c.ticks;
        EXPECT_EQ(static_cast<uint32_t>(rt_clock()), c.clock) << c.ticks;
    }
}

} // namespace
