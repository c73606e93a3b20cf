/*
 * Fills the tail of a held heap block, from its guard start to its end, with kPattern, and later
 * reports which of those bytes no longer hold it. lay writes the pattern for one block. check
 * scans one block, and checkAll scans every held block. reached tells whether a write range
 * touches some block's guard area. All four do nothing while the guard is off. Findings are
 * Overrun records holding the block and the first and last offsets within its guard.
 */
#include "vandro/sim/heap_guard.h"

#include "vandro/sim/guest_memory.h"

#include <cstring>

namespace vandro::sim {

// Straight into RAM: laying the pattern is not a write of the module's.
void HeapGuard::lay(uint32_t start) {
    const auto block = heap_.held(start);
    // A block whose end is at or before its guard start has no guard bytes, so nothing is written.
    if (!block || !on() || block->end() <= block->guardStart())
        return;
    std::memset(memory_.at(block->guardStart(), block->end() - block->guardStart()), kPattern,
                block->end() - block->guardStart());
}

std::optional<Overrun> HeapGuard::check(uint32_t start) const {
    const auto block = heap_.held(start);
    if (!block || !on())
        return std::nullopt;
    const uint32_t length = block->end() - block->guardStart();
    const uint8_t* guard = memory_.at(block->guardStart(), length);
    std::optional<Overrun> found;
    // Offsets count from 0 at guardStart. The first changed byte fixes first and each later one
    // moves last, so untouched bytes between them fall inside the span. For example, changes at 2
    // and 5 give first 2, last 5.
    for (uint32_t i = 0; i < length; ++i) {
        if (guard[i] == kPattern)
            continue;
        if (!found)
            found = Overrun{*block, i, i};
        found->last = i;
    }
    return found;
}

std::vector<Overrun> HeapGuard::checkAll() const {
    std::vector<Overrun> out;
    if (!on())
        return out;
    for (const FirmwareHeap::Block& block : heap_.heldBlocks())
        if (auto overrun = check(block.start))
            out.push_back(*overrun);
    return out;
}

std::optional<Overrun> HeapGuard::reached(uint32_t address, uint64_t size) const {
    if (!on() || size == 0)
        return std::nullopt;
    // The block whose room holds the write's last byte, then its first.
    for (const uint64_t at : {uint64_t{address} + size - 1, uint64_t{address}}) {
        const auto block = heap_.heldAround(static_cast<uint32_t>(at));
        if (!block)
            continue;
        // The end is kept in 64 bits so address + size cannot wrap.
        const uint64_t end = uint64_t{address} + size;
        if (end <= block->guardStart() || address >= block->end())
            continue;
        // Offsets are clipped to the guard. For an 8-byte guard, a 16-byte write starting 4 bytes
        // before guardStart ends at guardStart+12. The span is then first 0 and last
        // min(guardStart+12, guardStart+8)-1-guardStart = 7.
        const uint32_t first = address > block->guardStart() ? address - block->guardStart() : 0;
        const uint32_t last =
            static_cast<uint32_t>(std::min<uint64_t>(end, block->end()) - 1 - block->guardStart());
        return Overrun{*block, first, last};
    }
    return std::nullopt;
}

} // namespace vandro::sim
