/*
 * Tests the port's control library over a fake firmware. fw.ticks is the clock and fw.keys the
 * held keys, with key n as bit n. control_poll reads the keys, and control_check reports a key's
 * changed, pressed and repeat flags from the last poll. From the lock cases, one tick is 10,000
 * clock units: a 10,000 lock ends after 1 tick, and 250,000 after 25. SetUp clears the library's
 * globals directly, and TearDown ends the library and expects its heap blocks returned.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "control.h"
#include "fake_firmware.h"

namespace {

// Key numbers, which are also bit positions in fw.keys.
constexpr uint32_t START = 7;
constexpr uint32_t A = 31;
constexpr uint32_t bit(uint32_t n) {
    return UINT32_C(1) << n;
}

// control_state's three flags as bools, so that results compare with == and print through
// operator<< when a check fails.
struct Flags {
    bool changed, pressed, repeat;
    bool operator==(const Flags& o) const {
        return changed == o.changed && pressed == o.pressed && repeat == o.repeat;
    }
};

std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << "{changed " << f.changed << ", pressed " << f.pressed << ", repeat " << f.repeat
              << "}";
}

Flags check(uint32_t key) {
    control_state s = control_check(key);
    return {s.changed != 0, s.pressed != 0, s.repeat != 0};
}

constexpr Flags NOTHING{false, false, false};
// A fresh press sets all three flags, so repeat fires on the press itself as well as after a long
// hold.
constexpr Flags DOWN{true, true, true};
constexpr Flags HELD{false, true, false};
constexpr Flags REPEATING{false, true, true};
constexpr Flags UP{true, false, false};

class ControlTest : public ::testing::Test {
  protected:
    // Also called between cases in ALockRunsOutOnThePollWhoseIntervalCoversWhatIsLeft, so it must
    // restore everything control_init depends on.
    void SetUp() override {
        resetFakeFirmware();
        std::memset(_control_status, 0, sizeof _control_status);
        std::memset(_control_duration, 0, sizeof _control_duration);
        _control_lock = 0;
        _control_timer = nullptr;
        fw.ticks = 5000;
    }
    void TearDown() override {
        control_term();
        EXPECT_TRUE(fw.heapBlocks.empty());
        resetFakeFirmware();
    }
    // One poll a tick, with the given keys held.
    void pollAfter(uint32_t ticks, uint32_t keys) {
        fw.ticks += ticks;
        fw.keys = keys;
        control_poll();
    }
};

TEST_F(ControlTest, ReportsLevelsAgainstThePreviousPoll) {
    control_init();
    pollAfter(1, bit(START));
    EXPECT_EQ(check(START), DOWN);
    EXPECT_EQ(check(A), NOTHING);
    pollAfter(1, bit(START) | bit(A));
    EXPECT_EQ(check(START), HELD);
    EXPECT_EQ(check(A), DOWN);
    pollAfter(1, bit(A));
    EXPECT_EQ(check(START), UP);
    EXPECT_EQ(check(A), HELD);
    EXPECT_EQ(check(START), UP) << "checks answer from the same poll until the next one";
}

TEST_F(ControlTest, FirstPollComparesWithTheReadingTakenAtInit) {
    fw.keys = bit(A);
    // control_init takes one reading, and the first poll compares against it, so A held since init
    // reads as HELD and not as DOWN.
    control_init();
    EXPECT_EQ(fw.keyReads, 1);
    pollAfter(1, bit(A) | bit(START));
    EXPECT_EQ(check(A), HELD);
    EXPECT_EQ(check(START), DOWN);
}

TEST_F(ControlTest, HeldKeyRepeatsOnceHeldFor250000ClockUnits) {
    control_init();
    pollAfter(1, bit(A));
    EXPECT_EQ(check(A), DOWN);
    // 25 ticks make 250,000 units: ticks 1 to 24 read HELD, and from tick 25 on the key repeats.
    for (int tick = 1; tick < 25; tick++) {
        pollAfter(1, bit(A));
        EXPECT_EQ(check(A), HELD) << "after " << tick << " ticks held";
    }
    for (int tick = 25; tick < 30; tick++) {
        pollAfter(1, bit(A));
        EXPECT_EQ(check(A), REPEATING) << "after " << tick << " ticks held";
    }
    pollAfter(1, 0);
    EXPECT_EQ(check(A), UP);
    pollAfter(1, bit(A));
    EXPECT_EQ(check(A), DOWN) << "the duration starts again at the change";
    pollAfter(1, bit(A));
    EXPECT_EQ(check(A), HELD);
}

TEST_F(ControlTest, DurationCountsTheReleasedStateToo) {
    // A key released for a long time and pressed again: the press is a change,
    // so it repeats on that poll, and only then starts a fresh hold.
    control_init();
    pollAfter(100, 0);
    pollAfter(1, bit(START));
    EXPECT_EQ(check(START), DOWN);
    pollAfter(24, bit(START));
    EXPECT_EQ(check(START), HELD);
    pollAfter(1, bit(START));
    EXPECT_EQ(check(START), REPEATING);
}

TEST_F(ControlTest, HeldKeyKeepsRepeatingAcrossAVeryLongGapBetweenPolls) {
    control_init();
    pollAfter(1, bit(A));
    pollAfter(24, bit(A));
    ASSERT_EQ(check(A), HELD);
    // Nearly a whole turn of the clock: the duration must not wrap back below
    // the repeat threshold.
    pollAfter(429496, bit(A));
    EXPECT_EQ(check(A), REPEATING);
}

TEST_F(ControlTest, KeyNumbersBeyondTheStatusWordReportNothing) {
    fw.keys = 0xFFFFFFFF;
    control_init();
    pollAfter(1, 0);
    pollAfter(1, 0xFFFFFFFF);
    // Even with every bit set, key numbers of 32 and up report nothing, while key 0 reads as a
    // fresh press.
    for (uint32_t key : {32u, 33u, 64u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(check(key), NOTHING) << "key " << key;
    }
    EXPECT_EQ(check(0), DOWN);
}

TEST_F(ControlTest, LockedPollsReadNothingUntilTheLockHasRunOut) {
    fw.keys = bit(A);
    control_init();
    // 250,000 units make 25 ticks; until then the keys are not read, and every check reports
    // nothing, even for a key held at init.
    control_lock(250000);
    pollAfter(1, bit(A) | bit(START));
    EXPECT_EQ(check(START), NOTHING);
    EXPECT_EQ(check(A), NOTHING) << "a held key reports nothing while locked";
    for (int tick = 2; tick < 25; tick++) {
        pollAfter(1, bit(START));
    }
    EXPECT_EQ(fw.keyReads, 1) << "no reading while locked";
    // 24 ticks have used 240,000 of the lock, leaving 10,000.
    EXPECT_EQ(_control_lock, 10000u);
    EXPECT_EQ(check(START), NOTHING);

    pollAfter(1, bit(START)); // 25 ticks after the lock began
    EXPECT_EQ(fw.keyReads, 2);
    EXPECT_EQ(_control_lock, 0u);
    EXPECT_EQ(check(START), DOWN) << "compared with the reading taken at init";
    EXPECT_EQ(check(A), UP);
}

TEST_F(ControlTest, ALockRunsOutOnThePollWhoseIntervalCoversWhatIsLeft) {
    struct Case {
        uint32_t lock;
        uint32_t ticks;
        bool unlocked;
    };
    const Case cases[] = {
        {0, 0, true},      {1, 0, false},       {1, 1, true},       {10000, 1, true},
        {10001, 1, false}, {250000, 24, false}, {250000, 25, true}, {250000, 500, true},
    };
    for (const Case& c : cases) {
        SetUp();
        control_init();
        control_lock(c.lock);
        pollAfter(c.ticks, bit(START));
        EXPECT_EQ(check(START) == DOWN, c.unlocked)
            << "lock " << c.lock << " polled after " << c.ticks << " ticks";
        // Ends this case's library so the next control_init starts with no timer held.
        control_term();
    }
}

TEST_F(ControlTest, LocksAccumulate) {
    control_init();
    control_lock(100000);
    pollAfter(5, bit(START));
    // 100,000 minus 5 ticks (50,000) leaves 50,000; adding 100,000 gives 150,000, which is 15
    // ticks, so 14 are not enough and the 15th unlocks.
    control_lock(100000); // 50,000 left, now 150,000
    pollAfter(14, bit(START));
    EXPECT_EQ(check(START), NOTHING);
    pollAfter(1, bit(START));
    EXPECT_EQ(check(START), DOWN);
}

TEST_F(ControlTest, AfterTermNoTimePassesForTheLibrary) {
    control_init();
    pollAfter(1, bit(A));
    control_term();
    EXPECT_EQ(_control_timer, nullptr);
    EXPECT_TRUE(fw.heapBlocks.empty()) << "term returns the timer";
    for (int tick = 0; tick < 40; tick++) {
        pollAfter(1, bit(A));
    }
    // 40 ticks would pass the 25-tick repeat threshold, but A stays HELD because its duration no
    // longer grows.
    EXPECT_EQ(check(A), HELD) << "durations stop growing";
    control_lock(1);
    pollAfter(100, 0);
    EXPECT_EQ(check(A), NOTHING) << "a lock no longer runs out";
}

TEST_F(ControlTest, WithoutMemoryForItsTimerTheStartupLockStillRunsOut) {
    // With control_init's allocation failing, the lock still runs out after 25 ticks, and a key
    // held for 25 more still repeats, so time is measured without the timer.
    fw.failing = {1};
    control_init();
    control_lock(250000);
    pollAfter(24, bit(START));
    EXPECT_EQ(check(START), NOTHING);
    pollAfter(1, bit(START));
    EXPECT_EQ(check(START), DOWN);
    for (int tick = 0; tick < 25; tick++) {
        pollAfter(1, bit(START));
    }
    EXPECT_EQ(check(START), REPEATING) << "durations are measured as well";
}

} // namespace
