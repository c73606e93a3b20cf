#include "vandro/debug/watchdog.h"

#include "vandro/sim/kernel.h"

namespace vandro::debug {

bool Watchdog::overrun(const sim::Task& task, uint64_t now, uint64_t cycles) {
    const unsigned p = task.priority & 63;
    if (!task.ready()) {
        blocked_[p] = true;
        return false;
    }
    if (serial_[p] != task.serial || blocked_[p]) {
        // A new task, or one back from a wait: its clock starts with this slice.
        serial_[p] = task.serial;
        blocked_[p] = false;
        readySince_[p] = now - cycles;
        return false;
    }
    return now - readySince_[p] >= limit_;
}

} // namespace vandro::debug
