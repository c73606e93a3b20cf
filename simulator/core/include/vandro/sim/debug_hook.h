#pragma once

#include "vandro/sim/cpu.h"

#include <cstdint>

namespace vandro::sim {

struct Task;

// One firmware call as the module made it, for tracing and heap records.
struct ServiceCallRecord {
    uint32_t number = 0;
    uint32_t args[4] = {};  // r0-r3 at the call
    uint32_t sp = 0;        // further arguments lie here
    uint32_t result = 0;    // r0 after the call
    uint32_t returnAddress = 0;
    unsigned priority = 0;  // the calling task
    bool waits = false;     // the caller now waits (a pend, a delay, a device)
    const CpuContext* context = nullptr; // the caller's registers, pc at the return address
};

// What a debugger, profiler or tracer sees of the run: it is told before and
// after every slice a task runs and of every firmware call, and may shorten
// slices down to single instructions. The machine runs without one at full
// speed; a hook that blocks in beforeSlice holds virtual time still.
class DebugHook {
  public:
    virtual ~DebugHook() = default;

    // The most cycles the slice of `task` may run (at least 1), given the
    // machine's own `budget`. `step` runs the slice one instruction at a time.
    virtual uint64_t beforeSlice(Task& task, uint64_t budget, bool& step) = 0;
    // After the slice; `cycles` it ran. The CPU still holds the task's registers.
    virtual void afterSlice(Task& task, Cpu& cpu, uint64_t cycles) = 0;
    // A breakpoint or undefined instruction at `pc`: true when the hook put it
    // there as its breakpoint, and the run goes on (the CPU's fault is cleared).
    virtual bool breakpoint(Task& task, uint32_t pc) = 0;
    virtual void serviceCalled(const ServiceCallRecord& call) = 0;
};

} // namespace vandro::sim
