/*
 * Checks that Metronome spaces events at a fixed rate on a cycle count without drift, and that
 * VirtualClock converts between cycles and microseconds at its rate.
 */
#include "vandro/sim/virtual_clock.h"

#include <gtest/gtest.h>

using vandro::sim::Metronome;
using vandro::sim::VirtualClock;

TEST(Metronome, SixtyHertzOnAFourHundredMegahertzClockNeverDrifts) {
    Metronome refresh(0, 400'000'000, 60);
    uint64_t last = 0;
    for (int n = 1; n <= 600; ++n) {
        // Each boundary is n × 400,000,000 / 60 with the remainder dropped (6,666,666 for n = 1),
        // so rounding never builds up over the 600 steps.
        EXPECT_EQ(refresh.next(), uint64_t(n) * 400'000'000 / 60);
        EXPECT_GT(refresh.next(), last);
        last = refresh.next();
        refresh.advance();
    }
    EXPECT_EQ(last, 4'000'000'000u); // ten seconds, exactly
}

TEST(Metronome, FirstAfterFindsTheNextBoundary) {
    const Metronome refresh(0, 400'000'000, 60);
    struct Case {
        uint64_t cycle, expected;
    } cases[] = {
        {0, 6'666'666},           {6'666'665, 6'666'666},         {6'666'666, 13'333'333},
        {13'333'332, 13'333'333}, {4'000'000'000, 4'006'666'666},
    };
    // firstAfter is strictly after: cycle 6,666,666, itself a boundary, gives the next one,
    // 13,333,333.
    for (const Case& c : cases)
        EXPECT_EQ(refresh.firstAfter(c.cycle), c.expected) << "after cycle " << c.cycle;
}

TEST(VirtualClock, ConvertsBetweenCyclesAndMicroseconds) {
    VirtualClock clock(400'000'000);
    clock.executed(399);
    // 399 cycles at 400 per microsecond round down to 0.
    EXPECT_EQ(clock.micros(), 0u);
    clock.executed(1);
    EXPECT_EQ(clock.micros(), 1u);
    EXPECT_EQ(clock.fromMicros(16'667), 6'666'800u);
    EXPECT_EQ(clock.toMicros(clock.fromMicros(123'456'789)), 123'456'789u);
    clock.jumpTo(100);
    EXPECT_EQ(clock.cycles(), 400u) << "the clock never goes back";
    EXPECT_EQ(clock.instructions(), 400u);
}
