#pragma once

#include "vandro/debug/backtrace.h"
#include "vandro/debug/report_fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vandro::sim {
class GuestMemory;
class Kernel;
} // namespace vandro::sim

namespace vandro::debug {

// The SDL mutexes the module's tasks wait for, as a deadlock leaves them:
// each task waiting in SDL's lock is found by its frame, the mutex from
// that frame's own variables and the mutex's holder from its owner, matched
// with the thread ids the waiting tasks hold. Without debug information
// there is nothing to find.
class LockReport {
  public:
    struct Mutex {
        uint32_t address = 0;
        std::string name;                // the module's variable that holds it, if any
        uint32_t ownerId = 0;            // SDL's thread id of the holder; 0: free
        std::optional<unsigned> holder;  // the holder's priority, when it waits too
        std::vector<unsigned> waiters;   // priorities
    };

    LockReport(const Symbols* symbols, const Unwinder& unwinder, const sim::GuestMemory& memory,
               sim::Kernel& kernel);

    std::vector<Mutex> mutexes() const;
    // "deadlock: the task at priority 11 waits for SDL mutex lockB (0x...),
    // held by the task at priority 12, which waits for lockA ..., held by
    // the task at priority 11": the first cycle, or empty when none closes.
    static std::string cycle(const std::vector<Mutex>& mutexes);
    // A line for each mutex: its holder and its waiters.
    static std::vector<std::string> lines(const std::vector<Mutex>& mutexes);
    static void addTo(ReportFields& fields, const std::vector<Mutex>& mutexes);

  private:
    const Symbols* symbols_;
    const Unwinder& unwinder_;
    const sim::GuestMemory& memory_;
    sim::Kernel& kernel_;
};

} // namespace vandro::debug
