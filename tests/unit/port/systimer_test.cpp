#include <gtest/gtest.h>

#include "SDL_timer.h"
#include "fake_firmware.h"

extern "C" void SDL_StartTicks(void);

namespace {

class SysTimerTest : public ::testing::Test {
  protected:
    void SetUp() override { resetFakeFirmware(); }
    Uint32 ticksAt(uint32_t kernelTicks) {
        fw.ticks = kernelTicks;
        return SDL_GetTicks();
    }
};

TEST_F(SysTimerTest, TicksConvertAt1001HundredthsOfAMillisecondAndSaturate) {
    struct Case {
        uint32_t ticks;
        Uint32 ms;
    };
    const Case cases[] = {
        {0, 0},
        {1, 10},
        {99, 990},
        {100, 1001},
        {101, 1011},
        {199, 1991},
        {200, 2002},
        {429067661, 4294967286u},
        {429067662, 4294967295u}, // 4,294,967,296.62: saturates, does not wrap to 0
        {500000000, 4294967295u},
        {4294967295u, 4294967295u},
    };
    fw.ticks = 0;
    SDL_StartTicks();
    for (const Case& c : cases) {
        EXPECT_EQ(ticksAt(c.ticks), c.ms) << "kernel tick " << c.ticks;
    }
}

TEST_F(SysTimerTest, TicksCountFromStartInMilliseconds) {
    fw.ticks = 50; // 500 ms
    SDL_StartTicks();
    EXPECT_EQ(SDL_GetTicks(), 0u) << "same kernel tick as the start";
    EXPECT_EQ(ticksAt(99), 490u);
    EXPECT_EQ(ticksAt(100), 501u) << "the 11 ms step falls on absolute tick 100";
}

TEST_F(SysTimerTest, StartIsSubtractedFromASaturatedReading) {
    fw.ticks = 429067000; // 4,294,960,670 ms
    SDL_StartTicks();
    EXPECT_EQ(ticksAt(429067600), 6006u);
    EXPECT_EQ(ticksAt(429068000), 6625u);
    EXPECT_EQ(ticksAt(4294967295u), 6625u);
}

TEST_F(SysTimerTest, DelaysBecomeKernelTicks) {
    struct Case {
        Uint32 ms;
        uint16_t ticks;
    };
    const Case cases[] = {
        {0, 0},
        {1, 0},
        {9, 0},
        {10, 1},
        {19, 1},
        {4999, 499},
        {5000, 500},
        {5001, 499}, // long rule above 5000
        {10010, 1000},
        {656000, 65534},
        {656010, 65535},
        {656021, 0},    // 65,536 keeps 16 bits
        {700000, 4394}, // 69,930 ticks reduced to 16 bits
        {4294967295u, 3469},
    };
    for (const Case& c : cases) {
        fw.delays.clear();
        SDL_Delay(c.ms);
        EXPECT_EQ(fw.delays, std::vector<uint16_t>{c.ticks}) << "SDL_Delay(" << c.ms << ")";
    }
}

} // namespace
