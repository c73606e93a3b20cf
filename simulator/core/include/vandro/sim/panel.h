#pragma once

#include "vandro/sim/virtual_clock.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace vandro::sim {

class GuestMemory;
class HostIo;
class Kernel;

// Pictures start on a cache line. glibc's memcpy moves a frame with
// `rep movsb`, which on some hosts (an AMD EPYC here) runs over ten times
// slower into a buffer 16 bytes past a page-aligned source, the offset
// malloc gives a large block.
template <typename T> struct LineAlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};

    LineAlignedAllocator() = default;
    template <typename U> LineAlignedAllocator(const LineAlignedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), kAlignment));
    }
    void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
    template <typename U> bool operator==(const LineAlignedAllocator<U>&) const { return true; }
    template <typename U> bool operator!=(const LineAlignedAllocator<U>&) const { return false; }
};
using Picture = std::vector<uint32_t, LineAlignedAllocator<uint32_t>>;

// The LCD panel. A flush hands the framebuffer's picture to the panel and
// sleeps the caller until the panel's next refresh, when the picture appears;
// as with a smart panel's transfer, the module may draw again once it wakes.
class Panel {
  public:
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

    // `phase`: cycles from start-up to the refresh clock's first period.
    Panel(GuestMemory& memory, Kernel& kernel, VirtualClock& clock, HostIo& host,
          uint32_t refreshHz, uint64_t phase = 0);

    // Called by the current task; it waits for the refresh.
    void flush();
    uint64_t nextEvent() const { return waiters_.empty() ? kNever : showAt_; }
    // The refresh that shows the flushed picture.
    void refresh();

    uint64_t framesFlushed() const { return flushed_; }
    // The last picture shown while the host wanted pictures.
    const Picture& picture() const { return shown_; }

  private:
    struct Waiter {
        unsigned priority;
        uint64_t serial;
    };

    GuestMemory& memory_;
    Kernel& kernel_;
    VirtualClock& clock_;
    HostIo& host_;
    Metronome refreshes_;
    uint64_t showAt_ = kNever;
    std::vector<Waiter> waiters_;
    Picture pending_;
    Picture shown_;
    bool pendingCopied_ = false;
    uint64_t flushed_ = 0;
};

} // namespace vandro::sim
