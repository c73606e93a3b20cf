/*
 * Models the display: flush copies the guest framebuffer when the host wants pictures, reports it,
 * and blocks the calling task until the next refresh; refresh shows that copy and wakes the tasks
 * still waiting.
 */
#include "vandro/sim/panel.h"

#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/host_io.h"
#include "vandro/sim/kernel.h"

namespace vandro::sim {

namespace {
constexpr size_t kPixels = layout::kPanelWidth * layout::kPanelHeight;
}

// Refreshes tick from phase, clock.hz()/refreshHz cycles apart.
Panel::Panel(GuestMemory& memory, Kernel& kernel, VirtualClock& clock, HostIo& host,
             uint32_t refreshHz, uint64_t phase)
    : memory_(memory), kernel_(kernel), clock_(clock), host_(host),
      refreshes_(phase, clock.hz(), refreshHz), pending_(kPixels), shown_(kPixels) {}

void Panel::flush() {
    // A frame is 300 KB: copied only for a host that looks at it.
    pendingCopied_ = host_.wantsPictures();
    if (pendingCopied_)
        memory_.read(layout::kFramebuffer, pending_.data(), layout::kFramebufferSize);
    ++flushed_;
    host_.frameFlushed(pendingCopied_ ? pending_.data() : nullptr, flushed_, clock_.micros());
    Task* task = kernel_.current();
    if (!task)
        return;
    kernel_.blockCurrentOnDevice();
    // The serial tells a later task at the same priority apart from the one that waited.
    waiters_.push_back({task->priority, task->serial});
    // Several flushes before one refresh all wait for the same first refresh after now.
    showAt_ = refreshes_.firstAfter(clock_.cycles());
}

void Panel::refresh() {
    // The next flush overwrites all of pending_ before the next refresh.
    if (pendingCopied_)
        shown_.swap(pending_);
    host_.panelShows(pendingCopied_ ? shown_.data() : nullptr, clock_.toMicros(showAt_));
    for (const Waiter& w : waiters_) {
        Task* task = kernel_.task(w.priority);
        // A task is woken only if it is the same one and still waits on the device.
        if (task && task->serial == w.serial && task->wait == Wait::Device)
            kernel_.wake(*task, 0);
    }
    waiters_.clear();
    showAt_ = kNever;
}

} // namespace vandro::sim
