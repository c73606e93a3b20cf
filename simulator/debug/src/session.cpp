#include "vandro/debug/session.h"

#include "vandro/debug/gdb_stub.h"
#include "vandro/sim/machine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace vandro::debug {

namespace {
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
    if (options.watchdogMicros)
        watchdog_.emplace(machine.clock().fromMicros(*options.watchdogMicros));
    if (options.gdbPort)
        gdb_ = std::make_unique<GdbStub>(*options.gdbPort, machine, reporter_, log,
                                         std::move(stopRequested));
}

Session::~Session() = default;

std::string Session::taskName(const sim::Task& task) const {
    return reporter_.entryName(task.entry);
}

uint64_t Session::beforeSlice(sim::Task& task, uint64_t budget, bool& step) {
    if (gdb_)
        budget = gdb_->beforeSlice(task, budget, step);
    if (profiler_)
        budget = profiler_->budget(budget);
    return budget;
}

void Session::afterSlice(sim::Task& task, sim::Cpu& cpu, uint64_t cycles) {
    if (profiler_ || watchdog_ || gdb_) {
        sim::CpuContext context;
        cpu.save(context);
        if (profiler_)
            profiler_->sample(task.priority, taskName(task), context, cycles);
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

void Session::serviceCalled(const sim::ServiceCallRecord& call) {
    leaks_.serviceCalled(call);
    heap_.serviceCalled(call);
    if (trace_)
        trace_->serviceCalled(call);
}

std::string Session::finish(const sim::RunEnd& end, ReportFields& fields) {
    if (gdb_)
        gdb_->finish(end);
    std::string text;
    if (auto explanation = reporter_.explain(end)) {
        if (end.site && end.site->heap) {
            // Named from the records, at the module's own call: the runtime's
            // allocator frames above it are left out.
            explanation->kind = heap_.describe(*end.site->heap);
            explanation->addressInText = false;
            if (explanation->task) {
                auto& frames = explanation->task->frames;
                size_t skip = 0;
                while (skip + 1 < frames.size() && HeapRecords::inHeapCode(frames[skip]))
                    ++skip;
                frames.erase(frames.begin(), frames.begin() + static_cast<long>(skip));
            }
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
    if (traceFile_)
        traceFile_->flush();
    return text;
}

} // namespace vandro::debug
