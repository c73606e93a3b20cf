#pragma once

#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace vandro::sim {

// A cheap, monotonic count of host time for splitting a run's cost between
// translated guest code and the simulator around it: the time-stamp counter
// where there is one (a few cycles to read), else the steady clock in
// nanoseconds. Only ratios of these counts mean anything.
inline uint64_t hostCycles() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
#endif
}

// Host time a Cpu spent in its runs, and the part of it in the supervisor
// calls the guest made from them; the rest is translated code (with
// translating and the odd slow memory access, both rare once the code is
// warm).
struct CpuHostTime {
    uint64_t inRuns = 0;
    uint64_t inServices = 0;
    uint64_t translated() const { return inRuns - inServices; }
};

} // namespace vandro::sim
