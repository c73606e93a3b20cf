#pragma once

#include "vandro/sim/cpu.h"
#include "vandro/sim/guest_memory.h"

namespace vandro::sim {

// Guest RAM and the CPU with its translated code: the part of a machine that
// several runs, one after the other, can share. Translating a module's code
// costs a run a good part of its start; a run on a core that ran the module
// before starts from clean RAM but keeps every translation whose code reads
// the same as when it was translated.
class ExecutionCore {
  public:
    ExecutionCore(bool directMemory, bool preciseFaults);
    ExecutionCore(const ExecutionCore&) = delete;
    ExecutionCore& operator=(const ExecutionCore&) = delete;

    GuestMemory& memory() { return memory_; }
    Cpu& cpu() { return cpu_; }
    bool directMemory() const { return directMemory_; }
    bool preciseFaults() const { return preciseFaults_; }

    // A new run: RAM back to zero, the CPU serving the given clock and calls.
    void startRun(VirtualClock& clock, SupervisorCalls& calls);
    // Once the run's module is in RAM: drops the translations of code that
    // now reads differently, and watches host writes to the code kept.
    void loaded();

  private:
    bool directMemory_;
    bool preciseFaults_;
    GuestMemory memory_;
    Cpu cpu_;
};

} // namespace vandro::sim
