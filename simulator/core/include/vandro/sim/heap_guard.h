#pragma once

#include "vandro/sim/firmware_heap.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vandro::sim {

class GuestMemory;

// A block's guard found written: the bytes between the end the module asked
// for and the first damaged byte, and how far the damage reaches.
struct Overrun {
    FirmwareHeap::Block block;
    uint32_t first = 0; // bytes past the block's end of the first damaged byte
    uint32_t last = 0;  // and of the last one
    uint32_t bytes() const { return last + 1; } // written past the end, at least
};

// The bytes after each firmware heap block, from the end the module asked for
// to the end of the block's room, hold a pattern: a write past the block
// changes it, which a free and the end of the run find.
class HeapGuard {
  public:
    static constexpr uint8_t kPattern = 0xFD;

    HeapGuard(GuestMemory& memory, FirmwareHeap& heap) : memory_(memory), heap_(heap) {}

    bool on() const { return heap_.guardBytes() != 0; }
    // Fills the guard of the block just handed out at `start`.
    void lay(uint32_t start);
    // The damage to the guard of the held block at `start`, if any.
    std::optional<Overrun> check(uint32_t start) const;
    // Every held block whose guard is damaged.
    std::vector<Overrun> checkAll() const;
    // A write the firmware is about to make, or has made, for the module:
    // the guard it reaches, if any.
    std::optional<Overrun> reached(uint32_t address, uint64_t size) const;

  private:
    GuestMemory& memory_;
    FirmwareHeap& heap_;
};

} // namespace vandro::sim
