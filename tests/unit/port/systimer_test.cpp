/*
 * Checks the port's SDL clock against the fake kernel tick count. SDL_GetTicks must report
 * milliseconds since SDL_StartTicks at 10.01 ms per tick, wrapping at 2^32. SDL_Delay must hand
 * the kernel exactly one 16-bit tick count per call. Tests set fw.ticks before every read, on a
 * firmware reset by SetUp.
 */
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

// Starting at tick 0, each expected value is ticks × 10.01 truncated, modulo 2^32: 199 ticks give
// 1,991.99, so 1,991; the last row's 42,992,622,622.95 less ten times 2^32 leaves 42,949,662.
TEST_F(SysTimerTest, TicksConvertAt1001HundredthsOfAMillisecondAndWrap) {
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
        {429067662, 0},  // 4,294,967,296.62 wraps to 0
        {429067663, 10}, // and goes on counting
        {429067762, 1001},
        {518400000, 894216704u}, // 60 days: 5,189,184,000 - 2^32
        {4294967295u, 42949662u},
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
    // 501 is tick 100's 1,001 ms less tick 50's truncated 500, not the 500 that 50 × 10.01 would
    // give.
    EXPECT_EQ(ticksAt(99), 490u);
    EXPECT_EQ(ticksAt(100), 501u) << "the 11 ms step falls on absolute tick 100";
}

// Every kernel tick advances SDL's clock by 10 ms, 11 once in 100 ticks, from
// any start: just before the millisecond wrap, after 60 days of uptime, and
// just before the kernel's own 32-bit tick count wraps.
TEST_F(SysTimerTest, TicksKeepAdvancingAcrossTheWrap) {
    // The first two starts lie 800 and 62 ticks before the millisecond wrap at tick 429067662; the
    // last lies 396 ticks before the kernel count passes 2^32.
    for (uint32_t startTick : {429066862u, 429067600u, 518400000u, 4294966900u}) {
        fw.ticks = startTick;
        SDL_StartTicks();
        EXPECT_EQ(SDL_GetTicks(), 0u) << "start at tick " << startTick;
        Uint32 previous = 0;
        unsigned elevens = 0;
        for (uint32_t i = 1; i <= 1000; ++i) {
            const uint32_t tick = startTick + i; // the kernel's count, wrapping
            const Uint32 now = ticksAt(tick);
            // Unsigned subtraction keeps the step right when now has wrapped past zero.
            const Uint32 step = now - previous;
            ASSERT_TRUE(step == 10 || step == 11) << "tick " << tick << ": step " << step;
            elevens += step == 11;
            previous = now;
        }
        EXPECT_EQ(elevens, 10u) << "start at tick " << startTick;
        EXPECT_EQ(previous, 10010u) << "1000 ticks are 10,010 ms";
    }
}

// The table expects ms / 10 up to 5,000 ms, and above that ms × 100 / 1001 truncated, keeping the
// low 16 bits. For example, 700,000 gives 69,930, less 65,536 is 4,394.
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
