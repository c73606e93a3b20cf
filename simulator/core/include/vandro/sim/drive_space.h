#pragma once

#include <cstdint>

namespace vandro::sim {

// The room on drive A: for what a module writes in one run. The drive is a
// card of 4 KiB clusters: a file takes its size in whole clusters, at least
// one, and a folder one. What the module makes or lengthens takes room, what
// it removes or truncates gives it back; the files that were there before the
// run count from their size at the time. So the module's folder on the host
// never grows past its size at the start plus the limit.
class DriveSpace {
  public:
    static constexpr uint64_t kCluster = 4096;

    explicit DriveSpace(uint64_t limit) : free_(limit) {}

    // The room a file of `size` bytes takes.
    static uint64_t footprint(uint64_t size);

    uint64_t free() const { return free_; }

    // How many of `bytes` written at `position` into a file of `size` fit:
    // overwriting costs nothing, a write past the end takes the clusters of
    // the new end (a gap before `position` included).
    uint64_t fitting(uint64_t size, uint64_t position, uint64_t bytes) const;
    // A file went from `from` bytes to `to`.
    void resized(uint64_t from, uint64_t to);
    // Room for a new file or folder; false, taking nothing, when there is none.
    bool takeEntry();
    // A file of `size` bytes, or a folder (size 0), is gone.
    void removed(uint64_t size) { free_ += footprint(size); }

  private:
    uint64_t free_;
};

} // namespace vandro::sim
