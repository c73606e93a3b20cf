#pragma once

#include "vandro/debug/backtrace.h"
#include "vandro/debug/report_fields.h"
#include "vandro/sim/cpu.h"

#include <optional>
#include <string>
#include <vector>

namespace vandro::sim {
class Kernel;
struct RunEnd;
struct Task;
} // namespace vandro::sim

namespace vandro::debug {

// One task as a report shows it: priority, entry function, where it is.
struct TaskPlace {
    unsigned priority = 0;
    std::string entry;      // the task body's function
    std::string state;      // "running", "waits for a semaphore"...
    std::vector<Frame> frames;
    std::optional<sim::CpuContext> registers; // the stopped task's, at the stop
};

// Why a run ended where the module's code ended it, explained: the kind in
// words, the address and access, the function and line of the pc, the
// backtrace and the task; for a deadlock or a hang, every task and where it
// stands.
struct StopExplanation {
    std::string kind;
    std::optional<uint32_t> address;
    std::string access; // "reading", "writing", or empty
    bool addressInText = true; // false when the kind names the address itself
    std::optional<TaskPlace> task; // the faulting, aborting or spinning task
    std::vector<TaskPlace> others; // every other task, for a deadlock or a hang
    std::vector<std::string> details; // lines under the kind (the locks of a deadlock)

    std::string text() const;
    void addTo(ReportFields& fields) const;
};

class StopReporter {
  public:
    StopReporter(const Symbols* symbols, const sim::GuestMemory& memory, sim::Kernel& kernel)
        : unwinder_(symbols, memory), symbols_(symbols), kernel_(kernel) {}

    // Nothing for an end that needs no explaining (a return, a stop by the user).
    std::optional<StopExplanation> explain(const sim::RunEnd& end) const;
    // The task at `priority` as it stands, from its saved registers.
    TaskPlace place(const sim::Task& task, const std::string& state) const;
    std::string entryName(uint32_t entry) const;

  private:
    // Every live task but the one at `except`, in priority order.
    void addOthers(StopExplanation& e, unsigned except) const;

    Unwinder unwinder_;
    const Symbols* symbols_;
    sim::Kernel& kernel_;
};

} // namespace vandro::debug
