#pragma once

#include "vandro/sim/cpu.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vandro::sim {

// How a run ended.
enum class Outcome {
    Running,
    Returned,       // AppMain returned its result
    UnknownService, // the module called a service the simulator does not provide
    GuestFault,     // bad access, undefined instruction...
    TimeLimit,      // --until was reached
    Aborted,        // the module called abort
    Deadlock,       // no task can ever run again, or the main task never will
    Hang,           // a task ran too long without blocking (the watchdog)
    Stopped,        // the user stopped the simulator
};

const char* outcomeName(Outcome outcome);

// Where the module's own code ended the run (a fault, abort, a bad free, an
// unprovided service), for the debug layer to explain.
// Heap misuse the firmware found, for the debug layer to name the blocks'
// allocation and free sites.
struct HeapProblem {
    enum class Kind { DoubleFree, NeverHandedOut, InsideABlock, Overrun };
    Kind kind = Kind::NeverHandedOut;
    uint32_t address = 0; // the address freed
    uint32_t block = 0;   // the start of the block concerned; 0 for none
    uint32_t size = 0;  // its size as asked for
    // An overrun: the damaged bytes, counted from the block's end.
    uint32_t first = 0;
    uint32_t last = 0;
    // Who wrote it: a firmware service writing for the module (its name), or
    // empty when the damage was found as the block was freed.
    std::string writer;
};

struct StopSite {
    enum class Access { None, Read, Write };
    std::string kind; // in words: "memory access outside guest RAM", "abort"...
    std::optional<uint32_t> address; // the accessed address, the block freed
    Access access = Access::None;
    bool inService = false; // in a firmware call: the pc is the call's return address
    uint32_t slot = 0;      // and the import slot it went through
    unsigned priority = 0;  // the task, and its registers at the stop
    CpuContext context;
    std::optional<HeapProblem> heap;
};

struct RunEnd {
    Outcome outcome = Outcome::Running;
    int32_t result = 0;  // AppMain's, when it returned
    std::string message; // one line for the user (more lines for faults)
    std::optional<StopSite> site;
};

// The one place a run's end is decided; the first stop wins.
class RunControl {
  public:
    void stop(Outcome outcome, std::string message, int32_t result = 0) {
        if (end_.outcome == Outcome::Running)
            end_ = RunEnd{outcome, result, std::move(message), std::nullopt};
    }
    // The site of the stop just decided; the machine fills in task and registers.
    void stop(Outcome outcome, std::string message, StopSite site) {
        if (end_.outcome == Outcome::Running)
            end_ = RunEnd{outcome, 0, std::move(message), std::move(site)};
    }
    std::optional<StopSite>& site() { return end_.site; }
    bool stopped() const { return end_.outcome != Outcome::Running; }
    const RunEnd& end() const { return end_; }

  private:
    RunEnd end_;
};

} // namespace vandro::sim
