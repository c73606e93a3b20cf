#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vandro::sim {

// The firmware's malloc/free inside guest RAM. Its bookkeeping lives on the
// host, so a module that writes past its blocks cannot corrupt it. A byte
// limit and chosen failing allocations let tests drive the module's
// out-of-memory paths.
//
// Each block may be followed by guard bytes (see HeapGuard), laid out here:
// they take room in the area but do not count against the limit, so a module
// runs out of memory at the same point with or without them. Blocks freed and
// not handed out again are remembered, so a second free can be told from a
// free of an address the heap never gave.
class FirmwareHeap {
  public:
    static constexpr uint32_t kAlignment = 8;

    // failAt: 1-based numbers of the allocations that must fail.
    // guardBytes: at least this many bytes after each block's asked size.
    FirmwareHeap(uint32_t base, uint32_t areaSize, uint32_t limit,
                 std::vector<uint64_t> failAt = {}, uint32_t guardBytes = 0);

    // A block of at least `size` bytes (a zero size still gets a block), or 0.
    uint32_t allocate(uint32_t size);
    // False when `address` is not a block this heap handed out and still holds.
    bool release(uint32_t address);

    struct Block {
        uint32_t start = 0;
        uint32_t size = 0;     // as asked for
        uint32_t reserved = 0; // the room it takes: size, rounding and guard
        uint32_t guardStart() const { return start + size; }
        uint32_t end() const { return start + reserved; }
    };
    // Why an address is not a block this heap holds.
    enum class Misuse { NeverHandedOut, AlreadyFreed, InsideABlock };
    Misuse misuse(uint32_t address) const;
    // The held block whose room (guard included) holds `address`.
    std::optional<Block> heldAround(uint32_t address) const;
    // The block that began at `address` and was freed, not handed out since.
    std::optional<Block> freedAt(uint32_t address) const;
    std::optional<Block> held(uint32_t address) const;
    std::vector<Block> heldBlocks() const;
    uint32_t guardBytes() const { return guardBytes_; }

    uint64_t blocksHeld() const { return blocks_.size(); }
    uint64_t bytesHeld() const { return bytesHeld_; }
    uint64_t peakBytes() const { return peakBytes_; }
    uint64_t allocations() const { return allocations_; }
    uint32_t sizeOf(uint32_t address) const;

  private:
    static uint64_t rounded(uint32_t size);
    void forgetFreedWithin(uint32_t start, uint32_t end);

    uint32_t limit_;
    uint32_t guardBytes_;
    std::set<uint64_t> failAt_;
    std::map<uint32_t, uint32_t> free_; // start -> size, coalesced
    std::map<uint32_t, Block> blocks_;  // by start
    std::map<uint32_t, Block> freed_;   // freed blocks by start, until reused
    uint64_t bytesHeld_ = 0;            // rounded sizes, without guards
    uint64_t peakBytes_ = 0;
    uint64_t allocations_ = 0;
};

} // namespace vandro::sim
