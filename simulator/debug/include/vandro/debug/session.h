#pragma once

#include "vandro/debug/backtrace.h"
#include "vandro/debug/debug_options.h"
#include "vandro/debug/heap_records.h"
#include "vandro/debug/leak_report.h"
#include "vandro/debug/profiler.h"
#include "vandro/debug/report_fields.h"
#include "vandro/debug/service_trace.h"
#include "vandro/debug/stop_report.h"
#include "vandro/debug/symbols.h"
#include "vandro/debug/watchdog.h"
#include "vandro/sim/debug_hook.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace vandro::sim {
class Machine;
struct RunEnd;
} // namespace vandro::sim

namespace vandro::debug {

class GdbStub;

// The debug layer around one run: symbols for the module, and whatever the
// options ask for (trace, profile, watchdog, GDB), plus the leak records,
// all behind the machine's one debug hook. After the run it explains the end.
class Session : public sim::DebugHook {
  public:
    // Throws std::runtime_error when an output cannot be opened or the GDB
    // port cannot be served. `stopRequested` (a signal came) ends the waits
    // for gdb.
    Session(const DebugOptions& options, sim::Machine& machine, const std::string& modulePath,
            std::ostream& log, std::function<bool()> stopRequested = {});
    ~Session() override;

    // The explanation of the end and the leaks, as text for the user, and as
    // fields for the JSON report. Writes the profile.
    std::string finish(const sim::RunEnd& end, ReportFields& fields);

    uint64_t beforeSlice(sim::Task& task, uint64_t budget, bool& step) override;
    void afterSlice(sim::Task& task, sim::Cpu& cpu, uint64_t cycles) override;
    bool breakpoint(sim::Task& task, uint32_t pc) override;
    void serviceCalled(const sim::ServiceCallRecord& call) override;

    const Symbols* symbols() const { return symbols_.get(); }
    // The run's one-line ending, `given` as the machine put it, told in the
    // module's own terms where finish() could (a function and line for an
    // address).
    std::string headline(const std::string& given) const { return headline_.value_or(given); }

  private:
    std::string taskName(const sim::Task& task) const;
    void writeCoverage();
    void explainHeapProblem(const sim::RunEnd& end, StopExplanation& explanation);

    const DebugOptions options_;
    sim::Machine& machine_;
    std::ostream& log_;
    std::string modulePath_;
    std::unique_ptr<Symbols> symbols_;
    Unwinder unwinder_;
    StopReporter reporter_;
    HeapRecords heap_;
    LeakReport leaks_;
    std::unique_ptr<std::ostream> traceFile_;
    std::optional<ServiceTrace> trace_;
    std::optional<Profiler> profiler_;
    std::optional<Watchdog> watchdog_;
    std::unique_ptr<GdbStub> gdb_;
    std::optional<std::string> headline_;
};

} // namespace vandro::debug
