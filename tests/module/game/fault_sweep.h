// Runs of the game module with a fault put in its way: a firmware allocation
// that fails, a limit on the firmware heap, a damaged asset. Many runs go at
// once, each in a folder of its own, and each is classified by how it ended.
#pragma once

#include "sim_run.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace game_e2e {

// How a run under a fault ended.
enum class Ending {
    Clean,   // AppMain returned 0 or 1, every heap block and task gone
    Faulted, // a guest fault, or the module called abort
    Hung,    // the virtual time limit, a deadlock, or the host time-out
    Leaked,  // AppMain returned, but heap blocks or tasks were left
    Failed,  // anything else: another status or result, no report
};
const char* endingName(Ending ending);

struct FaultCase {
    std::string label;                // "allocation 918", "heap limit 650000"...
    std::vector<std::string> options; // for vandro-sim, e.g. {"--fail-alloc", "918"}
    // Changes this run's own copy of the module folder (to damage an asset);
    // without it the run shares one untouched copy.
    std::function<void(const fs::path& folder)> prepare;
};

struct FaultOutcome {
    Ending ending = Ending::Failed;
    std::string summary;     // status, exit reason, result, blocks and tasks left
    uint32_t faultPc = 0;    // where a guest fault happened, from the log
    uint32_t faultLr = 0;    // and the link register then: often the caller
    int64_t heapAllocations = -1;
    int64_t heapPeakBytes = -1;
    double cpuSeconds = 0;   // the simulator's user + system time
    int64_t leakedBlocks = 0; // blocks the module still held when main returned
};

// How a finished run ended. A run the host time-out stopped is Hung.
FaultOutcome classify(const SimResult& result);

class FaultSweep {
  public:
    // Runs the module `moduleName` of `moduleDir` (copied once into
    // `workDir`, whose contents the sweep owns) with the session's input.
    FaultSweep(fs::path simulator, fs::path moduleDir, fs::path workDir,
               std::string moduleName = "tromble.app");

    // The input of every run, and its end in virtual time.
    FaultSweep& session(const InputPlan& plan, double untilSeconds);
    // Runs at once; default: the host's cores.
    FaultSweep& jobs(unsigned count);
    // Real seconds after which a run is stopped and counted as hung.
    FaultSweep& hostTimeout(double seconds);
    // Options every run gets, ahead of the case's own.
    FaultSweep& option(const std::string& text);
    // Told of every finished run (from the sweep's threads, one at a time).
    FaultSweep& progress(std::function<void(size_t done, size_t total)> report);

    // One outcome per case, in the order of the cases.
    std::vector<FaultOutcome> run(const std::vector<FaultCase>& cases) const;
    // One run without a fault.
    SimResult runOnce(const std::vector<std::string>& options = {}) const;

  private:
    SimRun makeRun(const fs::path& workDir, const std::vector<std::string>& options) const;

    fs::path simulator_;
    fs::path moduleDir_;
    fs::path workDir_;
    std::string moduleName_;
    InputPlan session_;
    double until_ = 10.0;
    unsigned jobs_ = 0;
    double hostTimeout_ = 120.0;
    std::vector<std::string> options_;
    std::function<void(size_t, size_t)> progress_;
};

// Names for code addresses of a module image, from its symbol table.
class SymbolTable {
  public:
    // Reads the function symbols of `image` with `nm` (the cross binutils'
    // nm); an empty table when it cannot.
    static SymbolTable read(const fs::path& nm, const fs::path& image);

    bool empty() const { return functions_.empty(); }
    // "function+0x1c"; the bare address when no function holds it.
    std::string describe(uint32_t address) const;
    // The function that holds the address; empty when none.
    std::string functionAt(uint32_t address) const;

  private:
    std::map<uint32_t, std::string> functions_; // start -> name
};

// A firmware malloc as vandro-sim's --trace logs it.
struct TracedAllocation {
    uint64_t number = 0; // 1-based, as --fail-alloc counts
    uint32_t size = 0;
    std::string caller; // the function that made the call
};

std::vector<TracedAllocation> tracedAllocations(const std::string& traceLog);

} // namespace game_e2e
