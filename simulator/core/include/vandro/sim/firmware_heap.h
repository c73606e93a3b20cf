#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace vandro::sim {

// The firmware's malloc/free inside guest RAM. Its bookkeeping lives on the
// host, so a module that writes past its blocks cannot corrupt it. A byte
// limit and chosen failing allocations let tests drive the module's
// out-of-memory paths.
class FirmwareHeap {
  public:
    static constexpr uint32_t kAlignment = 8;

    // failAt: 1-based numbers of the allocations that must fail.
    FirmwareHeap(uint32_t base, uint32_t areaSize, uint32_t limit,
                 std::vector<uint64_t> failAt = {});

    // A block of at least `size` bytes (a zero size still gets a block), or 0.
    uint32_t allocate(uint32_t size);
    // False when `address` is not a block this heap handed out and still holds.
    bool release(uint32_t address);

    uint64_t blocksHeld() const { return blocks_.size(); }
    uint64_t bytesHeld() const { return bytesHeld_; }
    uint64_t peakBytes() const { return peakBytes_; }
    uint64_t allocations() const { return allocations_; }
    uint32_t sizeOf(uint32_t address) const;

  private:
    uint32_t limit_;
    std::set<uint64_t> failAt_;
    std::map<uint32_t, uint32_t> free_;   // start -> size, coalesced
    std::map<uint32_t, uint32_t> blocks_; // start -> size as rounded
    uint64_t bytesHeld_ = 0;
    uint64_t peakBytes_ = 0;
    uint64_t allocations_ = 0;
};

} // namespace vandro::sim
