/*
 * Checks the port's interval timers against the fake tick count, each tick reading as 10,000 clock
 * units. timer_delta reports time since its previous call or creation, timer_total time since
 * creation, and neither moves the other's mark. TearDown requires timer_delete to have given back
 * every record.
 */
#include <gtest/gtest.h>

#include "fake_firmware.h"
#include "timer.h"

namespace {

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override { resetFakeFirmware(); }
    void TearDown() override {
        EXPECT_TRUE(fw.heapBlocks.empty()) << "timer record leaked";
        resetFakeFirmware();
    }
};

TEST_F(TimerTest, DeltaMeasuresSincePreviousCallAndTotalSinceCreation) {
    fw.ticks = 1000;
    timer* t = timer_create();
    ASSERT_NE(t, nullptr);
    // One 8-byte record per timer, taken from the fake heap.
    EXPECT_EQ(fw.allocationSizes, std::vector<size_t>{8});

    fw.ticks = 1003;
    EXPECT_EQ(timer_delta(t), 30000u);
    EXPECT_EQ(timer_delta(t), 0u) << "second call within the same tick";
    fw.ticks = 1010;
    EXPECT_EQ(timer_total(t), 100000u);
    EXPECT_EQ(timer_total(t), 100000u);
    EXPECT_EQ(timer_delta(t), 70000u) << "timer_total must not move the delta's mark";
    EXPECT_EQ(timer_total(t), 100000u) << "timer_delta must not move the start";
    timer_delete(t);
}

TEST_F(TimerTest, IntervalsStayRightAcrossTheClockWrap) {
    // clock() = ticks * 10,000 wraps past 2^32 between these two ticks.
    fw.ticks = 429490;
    timer* t = timer_create();
    ASSERT_NE(t, nullptr);
    fw.ticks = 429496;
    // 429490 and 429496 ticks read 4,294,900,000 and 4,294,960,000, both below 2^32. The next
    // tick's 4,294,970,000 wraps to 2,704, and 2,704 − 4,294,960,000 modulo 2^32 is the expected
    // 10,000.
    EXPECT_EQ(timer_delta(t), 60000u);
    fw.ticks = 429497; // clock reads 2,704
    EXPECT_EQ(timer_delta(t), 10000u);
    fw.ticks = 429600;
    EXPECT_EQ(timer_total(t), 1100000u);
    EXPECT_EQ(timer_delta(t), 1030000u);
    timer_delete(t);
}

TEST_F(TimerTest, NullTimerNeverAdvances) {
    // With this setting timer_create returns null, and every call below must accept the null
    // timer.
    fw.failing = {1};
    timer* t = timer_create();
    EXPECT_EQ(t, nullptr);
    fw.ticks = 500;
    EXPECT_EQ(timer_delta(t), 0u);
    EXPECT_EQ(timer_total(t), 0u);
    timer_delete(t);
}

TEST_F(TimerTest, TimersAreIndependent) {
    fw.ticks = 10;
    timer* a = timer_create();
    fw.ticks = 15;
    timer* b = timer_create();
    fw.ticks = 20;
    EXPECT_EQ(timer_delta(a), 100000u);
    EXPECT_EQ(timer_delta(b), 50000u);
    timer_delete(a);
    EXPECT_EQ(timer_total(b), 50000u);
    timer_delete(b);
}

} // namespace
