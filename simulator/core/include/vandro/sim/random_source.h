#pragma once

#include "vandro/sim/device_table.h"

#include <cstdint>
#include <memory>
#include <random>

namespace vandro::sim {

// The "random" device: entropy for the module's getentropy, arc4random and
// std::random_device. By default a stream drawn from a seed, the same in
// every run with that seed (SplitMix64's outputs, each as 8 bytes
// little-endian, read on from where the last read stopped); on request, the
// host's own entropy. A read gives the next min(size, kMostPerRead) bytes.
class RandomSource : public Device {
  public:
    static constexpr uint32_t kMostPerRead = 256;

    RandomSource(uint64_t seed, bool hostEntropy);
    ~RandomSource() override;

    std::optional<std::vector<uint8_t>> read(uint32_t size) override;

  private:
    uint8_t nextByte();

    uint64_t state_;
    uint64_t word_ = 0;
    unsigned bytesLeft_ = 0; // of word_, lowest first
    std::unique_ptr<std::random_device> host_;
};

} // namespace vandro::sim
