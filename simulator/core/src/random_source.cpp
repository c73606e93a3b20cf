/*
 * Hands out random bytes from the host's random_device or, for a repeatable run, from a SplitMix64
 * stream of the seed; each 64-bit word yields eight bytes, low byte first.
 */
#include "vandro/sim/random_source.h"

#include <algorithm>

namespace vandro::sim {

RandomSource::RandomSource(uint64_t seed, bool hostEntropy)
    : state_(seed), host_(hostEntropy ? std::make_unique<std::random_device>() : nullptr) {}

RandomSource::~RandomSource() = default;

uint8_t RandomSource::nextByte() {
    if (bytesLeft_ == 0) {
        if (host_) {
            // Two draws make one word, the first in the high 32 bits.
            word_ = uint64_t{(*host_)()} << 32 | (*host_)();
        } else {
            // SplitMix64: small, fast, and every seed gives a full-period stream.
            state_ += 0x9E3779B97F4A7C15u;
            uint64_t z = state_;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            word_ = z ^ (z >> 31);
        }
        bytesLeft_ = 8;
    }
    const uint8_t byte = static_cast<uint8_t>(word_);
    word_ >>= 8;
    --bytesLeft_;
    return byte;
}

std::optional<std::vector<uint8_t>> RandomSource::read(uint32_t size) {
    // A request larger than kMostPerRead is cut to it, and this source never returns nullopt.
    std::vector<uint8_t> bytes(std::min(size, kMostPerRead));
    for (uint8_t& byte : bytes)
        byte = nextByte();
    return bytes;
}

} // namespace vandro::sim
