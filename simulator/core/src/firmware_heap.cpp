/*
 * Hands out addresses from one area of guest memory with a first-fit search, so the same sequence
 * of calls always gives the same addresses. free_ maps the start of each free range to its length,
 * blocks_ holds the blocks in use, and freed_ remembers released blocks so misuse can tell a
 * double free from a stray address. Each block reserves its rounded size plus guard bytes, while
 * the limit counts only the rounded sizes. failAt lists the ordinals of allocation calls that fail
 * on purpose.
 */
#include "vandro/sim/firmware_heap.h"

namespace vandro::sim {

FirmwareHeap::FirmwareHeap(uint32_t base, uint32_t areaSize, uint32_t limit,
                           std::vector<uint64_t> failAt, uint32_t guardBytes)
    : limit_(limit), guardBytes_((guardBytes + kAlignment - 1) / kAlignment * kAlignment),
      failAt_(failAt.begin(), failAt.end()) {
    // The heap starts as one free range covering the whole area.
    free_[base] = areaSize;
}

uint64_t FirmwareHeap::rounded(uint32_t size) {
    // A zero-byte request still counts as one kAlignment unit, and the 64-bit sum keeps sizes near
    // the 32-bit maximum from wrapping.
    return size == 0 ? kAlignment : (uint64_t{size} + kAlignment - 1) / kAlignment * kAlignment;
}

uint32_t FirmwareHeap::allocate(uint32_t size) {
    // The count rises before the failAt check, so ordinals start at 1 and include calls that fail.
    ++allocations_;
    if (failAt_.count(allocations_))
        return 0;
    const uint64_t counted = rounded(size);
    const uint64_t room = counted + guardBytes_;
    // The limit is checked against rounded sizes only, not guard bytes.
    if (bytesHeld_ + counted > limit_)
        return 0;
    // First fit keeps placement a pure function of the call sequence.
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->second < room)
            continue;
        const uint32_t start = it->first;
        // The part of the free range past the new block stays free at start + room.
        const uint32_t rest = it->second - static_cast<uint32_t>(room);
        free_.erase(it);
        if (rest)
            free_[start + static_cast<uint32_t>(room)] = rest;
        // Block keeps the requested size and the reserved room, guard bytes included.
        blocks_[start] = Block{start, size, static_cast<uint32_t>(room)};
        forgetFreedWithin(start, start + static_cast<uint32_t>(room));
        bytesHeld_ += counted;
        if (bytesHeld_ > peakBytes_)
            peakBytes_ = bytesHeld_;
        return start;
    }
    return 0;
}

// Freed blocks whose start the new block covers are history no longer: a
// free of such an address now concerns the new block.
void FirmwareHeap::forgetFreedWithin(uint32_t start, uint32_t end) {
    if (freed_.empty())
        return;
    freed_.erase(freed_.lower_bound(start), freed_.lower_bound(end));
}

bool FirmwareHeap::release(uint32_t address) {
    auto block = blocks_.find(address);
    if (block == blocks_.end())
        return false;
    uint32_t start = block->first;
    uint32_t size = block->second.reserved;
    // bytesHeld_ drops by the same rounded amount that allocate added.
    bytesHeld_ -= rounded(block->second.size);
    // The released block is remembered, so freeing this address again reports AlreadyFreed.
    freed_[start] = block->second;
    blocks_.erase(block);
    auto next = free_.lower_bound(start);
    // The range is joined first with the free range right after it, then with the one before it.
    // For example, with [0,16) free and [32,48) free, releasing [16,32) leaves one range at 0 of
    // length 48.
    if (next != free_.end() && start + size == next->first) {
        size += next->second;
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == start) {
            prev->second += size;
            return true;
        }
    }
    free_[start] = size;
    return true;
}

FirmwareHeap::Misuse FirmwareHeap::misuse(uint32_t address) const {
    // A remembered free is checked before the held blocks, and freed_ never keeps an address that
    // a newer block covers.
    if (freedAt(address))
        return Misuse::AlreadyFreed;
    if (heldAround(address))
        return Misuse::InsideABlock;
    return Misuse::NeverHandedOut;
}

std::optional<FirmwareHeap::Block> FirmwareHeap::heldAround(uint32_t address) const {
    auto after = blocks_.upper_bound(address);
    if (after == blocks_.begin())
        return std::nullopt;
    const Block& block = std::prev(after)->second;
    // prev has a start at or below address, so the unsigned difference is the offset into the
    // block, guard bytes included.
    if (address - block.start < block.reserved)
        return block;
    return std::nullopt;
}

std::optional<FirmwareHeap::Block> FirmwareHeap::freedAt(uint32_t address) const {
    auto found = freed_.find(address);
    if (found == freed_.end())
        return std::nullopt;
    return found->second;
}

std::optional<FirmwareHeap::Block> FirmwareHeap::held(uint32_t address) const {
    auto found = blocks_.find(address);
    if (found == blocks_.end())
        return std::nullopt;
    return found->second;
}

std::vector<FirmwareHeap::Block> FirmwareHeap::heldBlocks() const {
    std::vector<Block> out;
    out.reserve(blocks_.size());
    for (const auto& entry : blocks_)
        out.push_back(entry.second);
    return out;
}

uint32_t FirmwareHeap::sizeOf(uint32_t address) const {
    auto block = blocks_.find(address);
    // Returns the rounded size rather than the requested one, and 0 for an address that is not a
    // held block's start.
    return block == blocks_.end() ? 0 : static_cast<uint32_t>(rounded(block->second.size));
}

} // namespace vandro::sim
