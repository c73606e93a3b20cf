#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vandro::sim {
struct Task;
}

namespace vandro::debug {

// Sees a task that runs `limit` cycles without blocking: the time since it
// last waited (or started) while it stayed ready.
class Watchdog {
  public:
    explicit Watchdog(uint64_t limitCycles) : limit_(limitCycles) {}
    // After each slice of `cycles`; true when `task` has now run too long.
    bool overrun(const sim::Task& task, uint64_t now, uint64_t cycles);

  private:
    uint64_t limit_;
    std::array<uint64_t, 64> serial_{};
    std::array<uint64_t, 64> readySince_{};
    std::array<bool, 64> blocked_{};
};

} // namespace vandro::debug
