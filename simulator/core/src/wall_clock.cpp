#include "vandro/sim/wall_clock.h"

#include "vandro/sim/kernel.h"

namespace vandro::sim {

namespace {

void putLittleEndian(std::vector<uint8_t>& out, uint64_t value, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

int64_t WallClock::microsAt(uint32_t ticks) const {
    // The tick count wraps; the ticks since start-up do not, for 2^32 ticks.
    const uint32_t elapsed = ticks - tickStart_;
    return startMicros_ + static_cast<int64_t>(uint64_t{elapsed} * tickMicros_);
}

std::optional<std::vector<uint8_t>> WallClock::read(uint32_t size) {
    if (size < kRecordSize)
        return std::nullopt;
    const uint32_t ticks = kernel_.ticks();
    const int64_t micros = microsAt(ticks);
    // Floor division: a date before 1970 still has microseconds from 0 up.
    int64_t seconds = micros / 1'000'000;
    int64_t rest = micros % 1'000'000;
    if (rest < 0) {
        rest += 1'000'000;
        --seconds;
    }
    std::vector<uint8_t> record;
    record.reserve(kRecordSize);
    putLittleEndian(record, static_cast<uint64_t>(seconds), 8);
    putLittleEndian(record, static_cast<uint64_t>(rest), 4);
    putLittleEndian(record, ticks, 4);
    putLittleEndian(record, tickMicros_, 4);
    putLittleEndian(record, 0, 4);
    return record;
}

} // namespace vandro::sim
