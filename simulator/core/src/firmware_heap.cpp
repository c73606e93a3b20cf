#include "vandro/sim/firmware_heap.h"

namespace vandro::sim {

FirmwareHeap::FirmwareHeap(uint32_t base, uint32_t areaSize, uint32_t limit,
                           std::vector<uint64_t> failAt)
    : limit_(limit), failAt_(failAt.begin(), failAt.end()) {
    free_[base] = areaSize;
}

uint32_t FirmwareHeap::allocate(uint32_t size) {
    ++allocations_;
    if (failAt_.count(allocations_))
        return 0;
    const uint64_t rounded =
        size == 0 ? kAlignment : (uint64_t{size} + kAlignment - 1) / kAlignment * kAlignment;
    if (bytesHeld_ + rounded > limit_)
        return 0;
    // First fit keeps placement a pure function of the call sequence.
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->second < rounded)
            continue;
        const uint32_t start = it->first;
        const uint32_t rest = it->second - static_cast<uint32_t>(rounded);
        free_.erase(it);
        if (rest)
            free_[start + static_cast<uint32_t>(rounded)] = rest;
        blocks_[start] = static_cast<uint32_t>(rounded);
        bytesHeld_ += rounded;
        if (bytesHeld_ > peakBytes_)
            peakBytes_ = bytesHeld_;
        return start;
    }
    return 0;
}

bool FirmwareHeap::release(uint32_t address) {
    auto block = blocks_.find(address);
    if (block == blocks_.end())
        return false;
    uint32_t start = block->first;
    uint32_t size = block->second;
    bytesHeld_ -= size;
    blocks_.erase(block);
    auto next = free_.lower_bound(start);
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

uint32_t FirmwareHeap::sizeOf(uint32_t address) const {
    auto block = blocks_.find(address);
    return block == blocks_.end() ? 0 : block->second;
}

} // namespace vandro::sim
