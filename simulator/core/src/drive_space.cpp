/*
 * Tracks the simulated drive's free space in whole clusters. A file's footprint is its size
 * rounded up to clusters, at least one. Resizes and new entries take from or give back to the free
 * count.
 */
#include "vandro/sim/drive_space.h"

#include <algorithm>

namespace vandro::sim {

uint64_t DriveSpace::footprint(uint64_t size) {
    // Sizes 0 and 1 both take one cluster; kCluster + 1 takes two.
    return std::max<uint64_t>(1, (size + kCluster - 1) / kCluster) * kCluster;
}

uint64_t DriveSpace::fitting(uint64_t size, uint64_t position, uint64_t bytes) const {
    if (position + bytes <= size)
        return bytes;
    // The furthest end the file's clusters and the free ones reach.
    const uint64_t reach = (footprint(size) + free_) / kCluster * kCluster;
    return position >= reach ? 0 : std::min(bytes, reach - position);
}

void DriveSpace::resized(uint64_t from, uint64_t to) {
    const uint64_t before = footprint(from), after = footprint(to);
    if (after > before)
        free_ -= std::min(free_, after - before);
    else
        free_ += before - after;
}

bool DriveSpace::takeEntry() {
    if (free_ < kCluster)
        return false;
    free_ -= kCluster;
    return true;
}

} // namespace vandro::sim
