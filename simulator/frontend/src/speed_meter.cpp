/*
 * Measures how fast virtual time runs against the wall clock: each window of at least span_ yields
 * virtual microseconds per Duration tick, and the window restarts whenever either clock goes
 * backwards.
 */
#include "vandro/frontend/speed_meter.h"

namespace vandro::frontend {

void SpeedMeter::sample(uint64_t virtualMicroseconds, Duration wall) {
    if (!started_ || virtualMicroseconds < virtualStart_ || wall < wallStart_) {
        started_ = true;
        virtualStart_ = virtualMicroseconds;
        wallStart_ = wall;
        return;
    }
    const Duration elapsed = wall - wallStart_;
    if (elapsed < span_)
        return;
    ratio_ = static_cast<double>(virtualMicroseconds - virtualStart_) /
             static_cast<double>(elapsed.count());
    virtualStart_ = virtualMicroseconds;
    wallStart_ = wall;
}

} // namespace vandro::frontend
