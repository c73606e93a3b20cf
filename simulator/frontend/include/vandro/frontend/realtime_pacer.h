#pragma once

#include <chrono>
#include <cstdint>

namespace vandro::frontend {

// The wall clock as the pacer sees it, so tests can stand in for it.
class WallClock {
  public:
    using Duration = std::chrono::microseconds;
    virtual ~WallClock() = default;
    virtual Duration now() = 0; // from any fixed origin, never going back
    virtual void sleepFor(Duration d) = 0;
};

class SteadyWallClock : public WallClock {
  public:
    Duration now() override;
    void sleepFor(Duration d) override;
};

// Keeps virtual time from running ahead of the wall clock (--realtime). It
// sleeps, never spins. When the guest falls behind real time by more than
// `maxLag` it forgives the debt instead of racing to catch up, so a slow
// stretch is followed by normal speed, not a burst.
class RealtimePacer {
  public:
    explicit RealtimePacer(WallClock& clock,
                           WallClock::Duration maxLag = std::chrono::milliseconds(100));

    // Call as virtual time advances; the first call sets the origin.
    void pace(uint64_t virtualMicroseconds);
    // The next call sets a new origin: after a pause or a fast-forward,
    // virtual time neither rushes to catch up nor waits for the wall clock.
    void restart() { started_ = false; }

  private:
    WallClock& clock_;
    WallClock::Duration maxLag_;
    bool started_ = false;
    uint64_t virtualOrigin_ = 0;
    WallClock::Duration wallOrigin_{};
};

} // namespace vandro::frontend
