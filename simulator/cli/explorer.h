#pragma once

#include "options.h"

#include "vandro/sim/run_control.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace vandro::cli {

// What one run came to, as far as comparing schedules goes.
struct RunSummary {
    int status = 0;
    sim::Outcome outcome = sim::Outcome::Running;
    int32_t result = 0;
    std::string message; // the simulator's first line about the end
    uint64_t virtualMicros = 0;
    uint64_t underruns = 0;
    int64_t leakedBlocks = 0;
    uint64_t heapBlocksHeld = 0;
    uint64_t tasksLeft = 0; // alive after AppMain returned
};

// --explore K: one scenario under today's schedule and under K perturbed
// ones, each compared with today's. A seed is reported when its run faults,
// aborts, deadlocks, hangs, leaks, holds firmware blocks or leaves tasks,
// has more underruns than today's or ends with another status, together
// with the command line that repeats it.
class Explorer {
  public:
    using RunOne = std::function<RunSummary(const Options&)>;

    // `args`: the command line without the program; `program` as it was called.
    Explorer(std::vector<std::string> args, std::string program);

    // Throws UsageError for a scenario that cannot be explored.
    int run(const RunOne& runOne, std::ostream& out);

    // Why a run under a seed differs from today's; empty when it does not.
    static std::vector<std::string> problems(const RunSummary& run, const RunSummary& today);
    // The command line that repeats the run under `seed`, quoted for a shell.
    std::string commandFor(uint64_t seed) const;

  private:
    std::vector<std::string> args_; // without --explore
    std::string program_;
    bool addHeadless_ = false;
    unsigned seeds_ = 0;
};

} // namespace vandro::cli
