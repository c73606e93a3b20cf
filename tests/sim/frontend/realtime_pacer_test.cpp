#include "vandro/frontend/realtime_pacer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vandro::frontend;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// Wall time stands still unless the test moves it, or the pacer sleeps.
class FakeClock : public WallClock {
  public:
    Duration now() override { return now_; }
    void sleepFor(Duration d) override {
        sleeps.push_back(d);
        now_ += d;
    }
    void advance(Duration d) { now_ += d; }

    std::vector<Duration> sleeps;

  private:
    Duration now_{5000000}; // any origin
};

} // namespace

TEST(RealtimePacer, SleepsUntilTheWallClockCatchesUp) {
    FakeClock clock;
    RealtimePacer pacer(clock);
    pacer.pace(1000000); // origin: virtual 1 s at this wall time
    pacer.pace(1016667);
    clock.advance(milliseconds(5)); // host work took 5 ms of the next frame
    pacer.pace(1033334);
    EXPECT_EQ(clock.sleeps,
              (std::vector<WallClock::Duration>{microseconds(16667), microseconds(11667)}));
}

TEST(RealtimePacer, NeitherSleepsNorSpinsWhileBehind) {
    FakeClock clock;
    RealtimePacer pacer(clock);
    pacer.pace(0);
    clock.advance(milliseconds(50));
    pacer.pace(20000); // 30 ms behind, within the tolerated lag
    EXPECT_TRUE(clock.sleeps.empty());
    // The small debt is paid back by running on without sleeping.
    pacer.pace(60000);
    EXPECT_EQ(clock.sleeps, std::vector<WallClock::Duration>{microseconds(10000)});
}

TEST(RealtimePacer, ForgivesALongStallInsteadOfRacing) {
    FakeClock clock;
    RealtimePacer pacer(clock, milliseconds(100));
    pacer.pace(0);
    clock.advance(milliseconds(2000)); // the guest crawled for two seconds
    pacer.pace(100000);
    EXPECT_TRUE(clock.sleeps.empty());
    // From here on virtual time runs at wall speed again, from the new origin.
    pacer.pace(116667);
    EXPECT_EQ(clock.sleeps, std::vector<WallClock::Duration>{microseconds(16667)});
}

TEST(RealtimePacer, TimeJumpsAheadAreSleptThrough) {
    FakeClock clock;
    RealtimePacer pacer(clock);
    pacer.pace(0);
    pacer.pace(3000000); // every task waited: three idle seconds
    EXPECT_EQ(clock.sleeps, std::vector<WallClock::Duration>{microseconds(3000000)});
}

TEST(RealtimePacer, SteadyClockReallySleeps) {
    SteadyWallClock clock;
    const auto before = clock.now();
    clock.sleepFor(milliseconds(2));
    EXPECT_GE(clock.now() - before, milliseconds(2));
}
