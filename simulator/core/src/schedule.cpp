#include "vandro/sim/schedule.h"

namespace vandro::sim {

namespace {

// SplitMix64's finaliser: every bit of the input stirs every bit of the output.
uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

uint64_t Schedule::draw(Stream stream, uint64_t n) {
    if (!perturbed() || n <= 1)
        return 0;
    const auto index = static_cast<uint64_t>(stream);
    const uint64_t value = mix(mix(seed_ ^ mix(index)) + counters_[index]++);
    return static_cast<uint64_t>((static_cast<unsigned __int128>(value) * n) >> 64);
}

} // namespace vandro::sim
