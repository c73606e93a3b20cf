/*
 * Keeps virtual time in step with the wall clock. It anchors virtual time to wall time on the
 * first call, sleeps until each later virtual instant is due, and re-anchors when virtual time
 * goes back or falls too far behind. WallClock is abstract, so a test clock can stand in for the
 * steady clock.
 */
#include "vandro/frontend/realtime_pacer.h"

#include <thread>

namespace vandro::frontend {

WallClock::Duration SteadyWallClock::now() {
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyWallClock::sleepFor(Duration d) {
    std::this_thread::sleep_for(d);
}

RealtimePacer::RealtimePacer(WallClock& clock, WallClock::Duration maxLag)
    : clock_(clock), maxLag_(maxLag) {}

void RealtimePacer::pace(uint64_t virtualMicroseconds) {
    const WallClock::Duration now = clock_.now();
    // The first call, or virtual time going backwards, sets a new anchor and does not wait.
    if (!started_ || virtualMicroseconds < virtualOrigin_) {
        started_ = true;
        virtualOrigin_ = virtualMicroseconds;
        wallOrigin_ = now;
        return;
    }
    const WallClock::Duration due =
        wallOrigin_ + WallClock::Duration(virtualMicroseconds - virtualOrigin_);
    if (now < due) {
        clock_.sleepFor(due - now);
    } else if (now - due > maxLag_) {
        // Too far behind to be worth catching up: carry on from here.
        virtualOrigin_ = virtualMicroseconds;
        wallOrigin_ = now;
    }
}

} // namespace vandro::frontend
