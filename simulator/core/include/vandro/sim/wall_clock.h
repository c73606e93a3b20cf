#pragma once

#include "vandro/sim/device_table.h"

#include <cstdint>

namespace vandro::sim {

class Kernel;

// The "clock" device: the date, which no firmware service gives. It starts
// at a date of the settings' and advances with the kernel's ticks, exactly:
// at tick count T the date is the start date plus (T - the tick count at
// start-up) times the tick period. So a run's dates are as deterministic as
// its ticks, and a module that adds the ticks it counts to one reading gets
// every later reading.
//
// A read of at least kRecordSize bytes gives the record (little-endian):
//   0  seconds since 1970-01-01 00:00 UTC     signed 64 bits
//   8  microseconds, 0 to 999999              32 bits
//   12 the kernel tick count at that date     32 bits
//   16 microseconds a kernel tick             32 bits
//   20 reserved, 0                            32 bits
// A shorter read is refused.
class WallClock : public Device {
  public:
    static constexpr uint32_t kRecordSize = 24;

    // `startMicros`: microseconds since 1970 at tick count `tickStart`.
    WallClock(const Kernel& kernel, int64_t startMicros, uint32_t tickStart, uint32_t tickMicros)
        : kernel_(kernel), startMicros_(startMicros), tickStart_(tickStart),
          tickMicros_(tickMicros) {}

    std::optional<std::vector<uint8_t>> read(uint32_t size) override;
    // Microseconds since 1970 at the kernel's tick count `ticks`.
    int64_t microsAt(uint32_t ticks) const;

  private:
    const Kernel& kernel_;
    int64_t startMicros_;
    uint32_t tickStart_;
    uint32_t tickMicros_;
};

} // namespace vandro::sim
