#pragma once

#include "vandro/sim/virtual_clock.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vandro::sim {

class GuestMemory;
class HostIo;
class Kernel;

// The LCD panel. A flush hands the framebuffer's picture to the panel and
// sleeps the caller until the panel's next refresh, when the picture appears;
// as with a smart panel's transfer, the module may draw again once it wakes.
class Panel {
  public:
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

    Panel(GuestMemory& memory, Kernel& kernel, VirtualClock& clock, HostIo& host,
          uint32_t refreshHz);

    // Called by the current task; it waits for the refresh.
    void flush();
    uint64_t nextEvent() const { return waiters_.empty() ? kNever : showAt_; }
    // The refresh that shows the flushed picture.
    void refresh();

    uint64_t framesFlushed() const { return flushed_; }
    const std::vector<uint32_t>& picture() const { return shown_; }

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
    std::vector<uint32_t> pending_;
    std::vector<uint32_t> shown_;
    uint64_t flushed_ = 0;
};

} // namespace vandro::sim
