/*
 * Checks SpeedMeter, which sets virtual microseconds against wall time and gives a ratio only once
 * the samples cover a whole span (1000 ms here); restart() drops the span so that a pause is not
 * measured.
 */
#include "vandro/frontend/speed_meter.h"

#include <gtest/gtest.h>

using namespace vandro::frontend;
using std::chrono::milliseconds;

TEST(SpeedMeter, MeasuresVirtualAgainstWallTimeOverWholeSpans) {
    SpeedMeter meter(milliseconds(1000));
    meter.sample(0, milliseconds(5000));
    // Only 900 ms of wall time have passed since the first sample, so there is no whole span and
    // ratio() is empty.
    meter.sample(400'000, milliseconds(5900));
    EXPECT_FALSE(meter.ratio()) << "no whole span yet";
    meter.sample(500'000, milliseconds(6000));
    ASSERT_TRUE(meter.ratio());
    EXPECT_DOUBLE_EQ(*meter.ratio(), 0.5);
    // Over the last whole span, virtual time went from 500000 to 2500000 microseconds while wall
    // time went from 6000 to 7000 ms: 2 s in 1 s gives 2.0.
    meter.sample(2'500'000, milliseconds(7000));
    EXPECT_DOUBLE_EQ(*meter.ratio(), 2.0);
}

TEST(SpeedMeter, APauseStartsANewSpan) {
    SpeedMeter meter(milliseconds(1000));
    meter.sample(0, milliseconds(0));
    meter.sample(1'000'000, milliseconds(1000));
    meter.restart();
    // Ten wall seconds of pause do not count as a slow stretch.
    meter.sample(1'000'000, milliseconds(11000));
    meter.sample(2'000'000, milliseconds(12000));
    // The ratio comes only from the span after restart: one virtual second in the one wall second
    // from 11000 to 12000 ms.
    EXPECT_DOUBLE_EQ(*meter.ratio(), 1.0);
}
