/*
 * Runs the game module once for each fault case, spread over worker threads, and turns each
 * finished run into a FaultOutcome. Each worker owns one simulator server and one job folder. It
 * takes case indices from a shared atomic counter and writes each outcome into the slot of that
 * index, so the results keep the order of the cases. classify works from the exit status, the
 * report and the log. SymbolTable and tracedAllocations turn fault addresses and trace logs into
 * function names and allocation numbers. The builder setters must be called before run, whose
 * const runs only read them.
 */
#include "fault_sweep.h"
#include "sim_server.h"

#include <sim_support/process.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace game_e2e {

namespace {

// vandro-sim's exit statuses (see its --help).
constexpr int kGuestFault = 68;
constexpr int kTimeLimit = 69;
constexpr int kAbort = 70;
constexpr int kDeadlock = 71;

// The hex number after `key` in `text` ("at pc 0x1384a70c", "lr=13801634").
uint32_t hexAfter(const std::string& text, const std::string& key) {
    // Gives 0 when the key is absent. strtoul stops at the first character that is not hex, so "at
    // pc 0x1384a70c, lr=..." with key "at pc 0x" yields 0x1384a70c.
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return 0;
    return static_cast<uint32_t>(std::strtoul(text.c_str() + at + key.size(), nullptr, 16));
}

// Always eight digits with leading zeros: 0x1a becomes "0x0000001a".
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

} // namespace

const char* endingName(Ending ending) {
    switch (ending) {
    case Ending::Clean:
        return "clean";
    case Ending::Faulted:
        return "faulted";
    case Ending::Hung:
        return "hung";
    case Ending::Leaked:
        return "leaked";
    case Ending::Failed:
        return "failed";
    }
    // Reached only for a value outside the five named endings.
    return "?";
}

// The numbers and summary are filled first, so every ending carries them; then the first matching
// branch picks the ending. A timed-out run is Hung whatever its status, and a run matching no
// branch stays Failed.
FaultOutcome classify(const SimResult& result) {
    FaultOutcome outcome;
    outcome.cpuSeconds = result.cpuSeconds;
    outcome.heapAllocations = result.report.integer("heap_allocations");
    outcome.heapPeakBytes = result.report.integer("heap_peak_bytes");
    // leakedBlocks stays 0 when the report has no such key.
    if (result.report.has("leaked_blocks"))
        outcome.leakedBlocks = result.report.integer("leaked_blocks");
    const int64_t blocks = result.report.integer("heap_blocks_held");
    const int64_t tasks = result.report.integer("tasks_alive");
    std::ostringstream summary;
    summary << "status " << result.status << ", " << result.report.text("exit_reason")
            << ", result " << result.report.text("result") << ", " << blocks
            << " heap blocks and " << tasks << " tasks left";
    outcome.summary = summary.str();

    if (result.timedOut) {
        outcome.ending = Ending::Hung;
        // The status-based summary is replaced, since the host stopped the run before it could end
        // by itself.
        outcome.summary = "stopped by the host time-out";
    } else if (result.status == kGuestFault || result.status == kAbort) {
        outcome.ending = Ending::Faulted;
        outcome.faultPc = hexAfter(result.log, "at pc 0x");
        outcome.faultLr = hexAfter(result.log, "lr=");
    } else if (result.status == kTimeLimit || result.status == kDeadlock) {
        outcome.ending = Ending::Hung;
    } else if ((result.status == 0 || result.status == 1) &&
               result.report.text("exit_reason") == "returned" &&
               result.report.integer("result") == result.status) {
        outcome.ending = blocks == 0 && tasks == 0 ? Ending::Clean : Ending::Leaked;
    }
    return outcome;
}

FaultSweep::FaultSweep(fs::path simulator, fs::path moduleDir, fs::path workDir,
                       std::string moduleName)
    : simulator_(std::move(simulator)), moduleDir_(std::move(moduleDir)),
      workDir_(std::move(workDir)), moduleName_(std::move(moduleName)) {}

FaultSweep& FaultSweep::session(const InputPlan& plan, double untilSeconds) {
    // The plan is copied; until_ stays 10 seconds unless this is called.
    session_ = plan;
    until_ = untilSeconds;
    return *this;
}

FaultSweep& FaultSweep::jobs(unsigned count) {
    jobs_ = count;
    return *this;
}

FaultSweep& FaultSweep::hostTimeout(double seconds) {
    hostTimeout_ = seconds;
    return *this;
}

FaultSweep& FaultSweep::option(const std::string& text) {
    options_.push_back(text);
    return *this;
}

FaultSweep& FaultSweep::progress(std::function<void(size_t, size_t)> report) {
    progress_ = std::move(report);
    return *this;
}

// Sweep-wide options go in before the case's own, in the order they were added. Input is attached
// only for a non-empty plan.
SimRun FaultSweep::makeRun(const fs::path& workDir, const std::vector<std::string>& options) const {
    SimRun run(simulator_, workDir);
    if (!session_.empty())
        run.input(session_);
    run.until(until_).hostTimeout(hostTimeout_);
    for (const std::string& o : options_)
        run.option(o);
    for (const std::string& o : options)
        run.option(o);
    return run;
}

SimResult FaultSweep::runOnce(const std::vector<std::string>& options) const {
    // Uses its own "once" folders, apart from the "shared" and "job" folders that run uses.
    const ModuleFolder folder(moduleDir_, workDir_ / "once.module", {}, moduleName_);
    return makeRun(workDir_ / "once", options).run(folder.module());
}

std::vector<FaultOutcome> FaultSweep::run(const std::vector<FaultCase>& cases) const {
    // Sized up front, so each worker writes only its own slots and needs no lock for them.
    std::vector<FaultOutcome> outcomes(cases.size());
    const ModuleFolder shared(moduleDir_, workDir_ / "shared.module", {}, moduleName_);
    // Each index is handed out exactly once; a worker takes the next one only after finishing its
    // case.
    std::atomic<size_t> next{0};
    std::mutex reporting;
    // done is read and changed only under the reporting lock, so progress calls come one at a time
    // and count up without gaps.
    size_t done = 0;
    auto worker = [&](unsigned id) {
        const fs::path dir = workDir_ / ("job" + std::to_string(id));
        // One simulator a worker, scenario after scenario: a run then costs
        // its guest work, not the start of a process and a translation.
        SimServer server(simulator_);
        for (size_t i = next++; i < cases.size(); i = next++) {
            const FaultCase& c = cases[i];
            fs::path module = shared.module();
            // A case with prepare gets a fresh copy at the worker's own dir/module path, reused by
            // that worker's next prepared case. Other cases run the shared copy.
            std::unique_ptr<ModuleFolder> own;
            if (c.prepare) {
                own = std::make_unique<ModuleFolder>(moduleDir_, dir / "module",
                                                     std::vector<std::string>{}, moduleName_);
                c.prepare(own->dir());
                module = own->module();
            }
            outcomes[i] = classify(makeRun(dir / "run", c.options).runOn(server, module));
            if (progress_) {
                std::lock_guard<std::mutex> lock(reporting);
                progress_(++done, cases.size());
            }
        }
    };
    // A jobs_ of 0 means the host's cores, at least 1 since hardware_concurrency may report 0.
    // This is then capped at the number of cases: 16 cores and 3 cases give 3 threads, and no
    // cases still start one thread, which finds nothing to do.
    unsigned count = jobs_ != 0 ? jobs_ : std::max(1u, std::thread::hardware_concurrency());
    count = static_cast<unsigned>(std::min<size_t>(count, std::max<size_t>(cases.size(), 1)));
    std::vector<std::thread> threads;
    for (unsigned id = 0; id < count; ++id)
        threads.emplace_back(worker, id);
    for (std::thread& t : threads)
        t.join();
    return outcomes;
}

SymbolTable SymbolTable::read(const fs::path& nm, const fs::path& image) {
    SymbolTable table;
    // An empty nm path or a failed listing gives an empty table, and describe then falls back to
    // bare hex.
    if (nm.empty())
        return table;
    const sim_support::Outcome listed =
        sim_support::Process(nm).args({"--defined-only", image.string()}).timeout(60).run();
    if (listed.status != 0)
        return table;
    std::istringstream lines(listed.out);
    std::string line;
    while (std::getline(lines, line)) {
        // "1384a5f0 t vorbis_staticbook_unpack": code symbols only.
        std::istringstream fields(line);
        std::string address, type, name;
        // Keeps lines with exactly three fields whose type is one of t, T, w or W, and skips names
        // beginning with "$".
        if (!(fields >> address >> type >> name) || type.size() != 1 ||
            std::string("tTwW").find(type[0]) == std::string::npos || name.rfind("$", 0) == 0)
            continue;
        // A later symbol at the same address overwrites the earlier name.
        table.functions_[static_cast<uint32_t>(std::stoul(address, nullptr, 16))] = name;
    }
    return table;
}

std::string SymbolTable::functionAt(uint32_t address) const {
    // upper_bound finds the first start above the address, and the entry before it is the nearest
    // start at or below. Any address past the last start therefore maps to the last function.
    auto it = functions_.upper_bound(address);
    if (it == functions_.begin())
        return {};
    return std::prev(it)->second;
}

std::string SymbolTable::describe(uint32_t address) const {
    // With "f" starting at 0x1000, 0x101c gives "f+0x1c", and 0xfff, below every start, gives
    // "0x00000fff".
    auto it = functions_.upper_bound(address);
    if (it == functions_.begin())
        return hex(address);
    --it;
    char offset[16];
    std::snprintf(offset, sizeof offset, "+0x%x", address - it->first);
    return it->second + offset;
}

std::vector<TracedAllocation> tracedAllocations(const std::string& traceLog) {
    // "[0.000362] task 10: malloc(20) = 0x10800000 from _malloc"
    std::vector<TracedAllocation> list;
    std::istringstream lines(traceLog);
    std::string line;
    while (std::getline(lines, line)) {
        // Numbers count only lines holding both ": malloc(" and " from ", starting at 1. The size
        // is read from just after the nine characters of ": malloc(", and the caller is everything
        // after the last " from ". The example line gives size 20 and caller "_malloc".
        const size_t call = line.find(": malloc(");
        const size_t from = line.rfind(" from ");
        if (call == std::string::npos || from == std::string::npos)
            continue;
        TracedAllocation a;
        a.number = list.size() + 1;
        a.size = static_cast<uint32_t>(std::strtoul(line.c_str() + call + 9, nullptr, 10));
        a.caller = line.substr(from + 6);
        list.push_back(a);
    }
    return list;
}

} // namespace game_e2e
