#pragma once

#include "vandro/sim/cpu.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace vandro::sim {

class GuestMemory;
class Kernel;
class RunControl;
class ServiceTable;
struct Task;

// The module's own handling of its faults, as a POSIX system hands a bad
// access to a SIGSEGV handler. The module names an entry through the
// firmware's free_irq with a key of ours (no interrupt has that number); a
// fault then runs the entry on the faulting task, with the fault's record
// pushed on that task's stack. The entry either never comes back (a long
// jump out of a handler) or resumes the record's registers through the same
// service. Without an entry, when the record does not fit on the stack, or
// when a resumed record faults again exactly as it was, the run stops with
// the fault as it always did. The record's format is in simulator/README.md.
class FaultEntry {
  public:
    static constexpr uint32_t kKey = 0x544C4146; // "FALT" as it lies in memory
    static constexpr uint32_t kSetEntry = 1;
    static constexpr uint32_t kResume = 2;
    static constexpr uint32_t kRecordSize = 88;

    // What the record's first word says the fault was.
    enum Kind : uint32_t { DataAccess = 1, InstructionFetch, Undefined, Unpredictable, Breakpoint };

    FaultEntry(GuestMemory& memory, Kernel& kernel, RunControl& control)
        : memory_(memory), kernel_(kernel), control_(control) {}
    void install(ServiceTable& table);

    // Hands the fault that stopped `task` to the module's entry: true when
    // the CPU now holds the entry's registers (and the fault is cleared);
    // false when the run must stop with the fault.
    bool deliver(const Task& task, const CpuFault& fault, Cpu& cpu);
    // The registers a resume asked for, to load once the service has
    // returned and the CPU has halted.
    std::optional<CpuContext> takeResume() { return std::exchange(resume_, std::nullopt); }

  private:
    void resume(Cpu& cpu, uint32_t record);

    GuestMemory& memory_;
    Kernel& kernel_;
    RunControl& control_;
    uint32_t entry_ = 0; // bit 0: Thumb; 0: none
    std::optional<CpuContext> resume_;
    // By task serial: the registers the task's last resume loaded. The same
    // fault from exactly these is the handler's return to an instruction
    // that cannot succeed.
    std::map<uint64_t, CpuContext> resumed_;
};

} // namespace vandro::sim
