/*
 * Ties one run's debugging features to the machine's hooks. The constructor loads the module's
 * symbols, builds the unwinder, stop reporter, heap records and leak tracker on them, and adds a
 * service trace, profiler, watchdog and gdb stub as the options ask. It checks what coverage needs
 * up front, so a run that could not write coverage fails before it starts. The scheduler calls
 * beforeSlice and afterSlice around each task slice and serviceCalled for each firmware call.
 * finish, at the run's end, explains the stop, reports heap overruns and leaks, and writes the
 * profile, trace and coverage files.
 */
#include "vandro/debug/session.h"

#include "vandro/debug/coverage.h"
#include "vandro/debug/gdb_stub.h"
#include "vandro/debug/lock_report.h"
#include "vandro/sim/machine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace vandro::debug {

namespace {
// The loader's note is logged only when the user named a symbols file or no symbols were found, so
// a normal run that finds its symbols stays quiet. The result may be null, and the members built
// from it then get a null pointer.
std::unique_ptr<Symbols> symbolsFor(const DebugOptions& options, const std::string& module,
                                    std::ostream& log) {
    std::string note;
    auto symbols = loadSymbolsFor(module, options.symbols, note);
    if (!note.empty() && (!options.symbols.empty() || !symbols))
        log << "vandro-sim: " << note << "\n";
    return symbols;
}
} // namespace

Session::Session(const DebugOptions& options, sim::Machine& machine, const std::string& modulePath,
                 std::ostream& log, std::function<bool()> stopRequested)
    : options_(options), machine_(machine), log_(log), modulePath_(modulePath),
      symbols_(symbolsFor(options, modulePath, log)), unwinder_(symbols_.get(), machine.memory()),
      reporter_(symbols_.get(), machine.memory(), machine.kernel()),
      heap_(symbols_.get(), unwinder_, machine.services()),
      leaks_(symbols_.get(), unwinder_, machine.services(), heap_) {
    // Trace lines go to the log unless a trace path is given. That file is owned by traceFile_,
    // and a file that cannot be opened makes the constructor throw.
    if (options.trace) {
        std::ostream* out = &log;
        if (!options.tracePath.empty()) {
            traceFile_ = std::make_unique<std::ofstream>(options.tracePath,
                                                         std::ios::binary | std::ios::trunc);
            if (!*traceFile_)
                throw std::runtime_error("cannot write the trace '" + options.tracePath + "'");
            out = traceFile_.get();
        }
        trace_.emplace(*out, machine.services(), machine.memory(), machine.clock(), unwinder_,
                       options.traceOnly, options.traceRuntime);
    }
    if (!options.profilePath.empty())
        profiler_.emplace(unwinder_, options.profilePeriod);
    // The watchdog's limit is converted from microseconds into the clock's cycles once, here.
    if (options.watchdogMicros)
        watchdog_.emplace(machine.clock().fromMicros(*options.watchdogMicros));
    if (!options.coveragePath.empty()) {
        // Both coverage checks throw before the run starts. writeCoverage later dereferences
        // symbols_ relying on the first.
        if (!symbols_ || !symbols_->hasDebugInfo())
            throw std::runtime_error("--coverage needs the module's debug twin (" + modulePath +
                                     ".debug, or --symbols FILE): its line tables name the "
                                     "lines run");
        if (!machine.cpu().countBlocks())
            throw std::runtime_error("--coverage: this vandro-sim was built without block "
                                     "counts (Dynarmic's IR headers were missing)");
    }
    // stopRequested is handed only to the gdb stub; without a gdb port it goes unused.
    if (options.gdbPort)
        gdb_ = std::make_unique<GdbStub>(*options.gdbPort, machine, reporter_, log,
                                         std::move(stopRequested));
}

Session::~Session() = default;

std::string Session::taskName(const sim::Task& task) const {
    return reporter_.entryName(task.entry);
}

// The budget passes through gdb first, then the profiler, so the profiler may lower whatever
// budget gdb left.
uint64_t Session::beforeSlice(sim::Task& task, uint64_t budget, bool& step) {
    if (gdb_)
        budget = gdb_->beforeSlice(task, budget, step);
    if (profiler_)
        budget = profiler_->budget(budget);
    return budget;
}

void Session::afterSlice(sim::Task& task, sim::Cpu& cpu, uint64_t cycles) {
    // The CPU context is saved once, and only when some consumer exists; all three share that
    // copy.
    if (profiler_ || watchdog_ || gdb_) {
        sim::CpuContext context;
        cpu.save(context);
        if (profiler_)
            profiler_->sample(task.priority, taskName(task), context, cycles);
        // On overrun the machine is stopped as a hang, and the saved context goes into the stop
        // site so the report can show where the task was spinning. gdb still sees the slice
        // afterwards.
        if (watchdog_ && watchdog_->overrun(task, machine_.clock().cycles(), cycles)) {
            const std::string limit = sim::secondsText(*options_.watchdogMicros);
            sim::StopSite site;
            site.kind = "hang: the task ran " + limit + " without blocking";
            site.priority = task.priority;
            site.context = context;
            machine_.control().stop(sim::Outcome::Hang,
                                    "hang: the task at priority " + std::to_string(task.priority) +
                                        " ran " + limit + " without blocking (--watchdog)",
                                    std::move(site));
        }
        if (gdb_)
            gdb_->afterSlice(task, context);
    }
}

bool Session::breakpoint(sim::Task& task, uint32_t pc) {
    return gdb_ && gdb_->breakpoint(task, pc);
}

// Every record goes to the leak tracker and the heap records; the trace, when on, applies its own
// filters.
void Session::serviceCalled(const sim::ServiceCallRecord& call) {
    leaks_.serviceCalled(call);
    heap_.serviceCalled(call);
    if (trace_)
        trace_->serviceCalled(call);
}

// The counts of this run added to the tracefile: the module's own code, as
// its link map tells it from the libraries' (all of it with --coverage-all,
// or when the map is missing).
void Session::writeCoverage() {
    // own stays empty with --coverage-all or when the link map is missing, and an empty own means
    // every source is listed.
    std::optional<CodeRanges> own;
    if (!options_.coverageAll) {
        own = ownCodeOf(modulePath_ + ".map");
        if (!own)
            log_ << "vandro-sim: --coverage: no link map '" << modulePath_
                 << ".map' tells the module's own code from the libraries': every source is "
                    "listed\n";
    }
    const InstructionCounts counts(machine_.cpu().blockCounts());
    mergeIntoFile(coverageOf(symbols_->path(), counts, own), options_.coveragePath);
}

namespace {

// The runtime's release of what the module still held as it ended.
bool inReleaseAtEnd(const Frame& frame) {
    return frame.function && (frame.function->name == "_memsys_cleanup" ||
                              frame.function->shown.find("releaseAll") != std::string::npos);
}

std::string placeText(const Frame& frame) {
    return frame.functionName() + (frame.line ? " at " + frame.location() : std::string());
}

} // namespace

// A heap problem named from the records, at the module's own call: the
// runtime's allocator frames above it are left out. A damaged block the
// module never freed is found as the runtime frees it at the end: what the
// module's author can act on is where it was allocated, so that is the
// place and the stack shown.
void Session::explainHeapProblem(const sim::RunEnd& end, StopExplanation& explanation) {
    const sim::HeapProblem& problem = *end.site->heap;
    explanation.addressInText = false;
    std::optional<Frame> at;
    bool atEnd = false;
    if (explanation.task) {
        auto& frames = explanation.task->frames;
        size_t skip = 0;
        // Leading frames inside heap code are dropped, but at least one frame is always kept.
        while (skip + 1 < frames.size() && HeapRecords::inHeapCode(frames[skip]))
            ++skip;
        frames.erase(frames.begin(), frames.begin() + static_cast<long>(skip));
        // An overrun with no recorded writer, first seen in the runtime's release at the end, is
        // reported at its allocation instead. The frames are replaced only when allocation frames
        // were recorded.
        atEnd = problem.kind == sim::HeapProblem::Kind::Overrun && problem.writer.empty() &&
                !frames.empty() && inReleaseAtEnd(frames.front());
        if (atEnd) {
            std::vector<Frame> allocated = heap_.allocationFrames(problem);
            if (!allocated.empty()) {
                frames = std::move(allocated);
                explanation.task->state =
                    "allocated the block here; the runtime freed it at the module's end";
            }
        }
        if (!frames.empty())
            at = frames.front();
    }
    explanation.kind = heap_.describe(problem, atEnd);
    // The one line the run ends with names the place, not an address.
    const std::string line = end.message.substr(0, end.message.find('\n'));
    // The headline is rewritten only when the first line carries " (called from 0x" and a place
    // with a function or a tail call is known; otherwise headline_ stays as it was.
    const size_t caller = line.find(" (called from 0x");
    if (caller == std::string::npos || !at || (!at->function && !at->tailCall))
        return;
    headline_ = line.substr(0, caller) +
                (atEnd ? ", found as the runtime freed it at the module's end (allocated in " +
                             placeText(*at) + ")"
                       : " (called from " + placeText(*at) + ")");
}

std::string Session::finish(const sim::RunEnd& end, ReportFields& fields) {
    if (gdb_)
        gdb_->finish(end);
    std::string text;
    // When explain gives nothing, the heap and lock sections are skipped, but overruns and leaks
    // below are still reported.
    if (auto explanation = reporter_.explain(end)) {
        if (end.site && end.site->heap)
            explainHeapProblem(end, *explanation);
        if (end.outcome == sim::Outcome::Deadlock) {
            // Tasks stuck on SDL mutexes: which each waits for, and who holds it.
            const LockReport locks(symbols_.get(), unwinder_, machine_.memory(),
                                   machine_.kernel());
            const std::vector<LockReport::Mutex> mutexes = locks.mutexes();
            // A wait cycle among the mutexes replaces both the stop's kind and the headline.
            if (const std::string cycle = LockReport::cycle(mutexes); !cycle.empty()) {
                explanation->kind = cycle;
                headline_ = cycle;
            }
            explanation->details = LockReport::lines(mutexes);
            LockReport::addTo(fields, mutexes);
        }
        // A run that reached --until did what was asked: its one line says
        // so, and only the JSON report keeps where the tasks stood.
        if (end.outcome != sim::Outcome::TimeLimit)
            text += explanation->text();
        explanation->addTo(fields);
        if (end.site && end.site->heap)
            heap_.addTo(fields, "stop_", *end.site->heap);
    }
    // Guards are checked again at the end, in the blocks still held.
    std::vector<sim::Overrun> overruns = machine_.heapGuard().checkAll();
    // The block the stop already described is removed, so end-of-run overruns do not report it
    // twice.
    if (end.site && end.site->heap) // told already
        overruns.erase(std::remove_if(overruns.begin(), overruns.end(),
                                      [&](const sim::Overrun& o) {
                                          return o.block.start == end.site->heap->block;
                                      }),
                       overruns.end());
    text += heap_.describeAtEnd(overruns);
    heap_.addTo(fields, overruns);
    text += leaks_.text();
    leaks_.addTo(fields);
    if (profiler_)
        profiler_->write(options_.profilePath,
                         "vandro-sim profile of " +
                             std::filesystem::path(modulePath_).filename().string());
    // Flushed so the trace file is complete on disk while the stream stays open.
    if (traceFile_)
        traceFile_->flush();
    if (!options_.coveragePath.empty())
        writeCoverage();
    return text;
}

} // namespace vandro::debug
