#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace vandro::frontend {

// How fast virtual time runs against the wall clock, measured over spans of
// about a second, so a window can say when the module falls behind.
class SpeedMeter {
  public:
    using Duration = std::chrono::microseconds;

    explicit SpeedMeter(Duration span = std::chrono::seconds(1)) : span_(span) {}

    void sample(uint64_t virtualMicroseconds, Duration wall);
    // Forgets the span under way: after a pause, virtual time stood still.
    void restart() { started_ = false; }

    // Virtual seconds per wall second over the last whole span, if any.
    std::optional<double> ratio() const { return ratio_; }

  private:
    Duration span_;
    bool started_ = false;
    uint64_t virtualStart_ = 0;
    Duration wallStart_{};
    std::optional<double> ratio_;
};

} // namespace vandro::frontend
