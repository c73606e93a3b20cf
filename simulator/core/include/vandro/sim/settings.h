#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vandro::sim {

// Everything about the simulated console that a run may change. Same module,
// same settings, same input: same run, bit for bit.
struct Settings {
    uint64_t clockHz = 400'000'000;        // virtual CPU clock: one instruction a cycle
    uint32_t tickMicros = 10'000;          // kernel tick period
    uint32_t tickStart = 0;                // OSTimeGet's value at start-up
    uint32_t refreshHz = 60;               // panel refresh rate
    uint32_t heapLimit = 32u << 20;        // bytes the firmware heap may hand out
    std::vector<uint64_t> failAllocations; // 1-based numbers of mallocs that fail
    uint32_t heapGuardBytes = 16;          // guard after each heap block (0: none)
    unsigned mainPriority = 10;            // AppMain's task; below the sound tasks (5, 6)
    unsigned waveQueue = 2; // buffers the wave-out device holds, the playing one included
    // Room on drive A: for what the module writes in a run: a 1 GiB card.
    uint64_t driveLimit = uint64_t{1} << 30;
    unsigned openFiles = 32; // files open at once
    std::optional<uint64_t> untilMicros; // stop the run at this virtual time
    // Perturbs what a real console leaves to chance (tick and refresh phase,
    // where interrupts land, the sound device's drain timing); 0: none.
    uint64_t scheduleSeed = 0;
    // A main task that waits this long for a semaphore without a time-out,
    // while other tasks (the sound engine's) go on, is deadlocked; 0: never.
    uint64_t deadlockMicros = 10'000'000;
    // The date at start-up, in microseconds since 1970-01-01 00:00 UTC: the
    // "clock" device counts on from it with the kernel's ticks. A fixed date
    // by default (2024-01-01 00:00 UTC), so that runs repeat; the command
    // line's --date host puts the host's clock here.
    int64_t dateMicros = 1'704'067'200'000'000;
    // The "random" device's bytes: a stream drawn from this seed, the same
    // in every run, or, with hostEntropy, the host's entropy.
    uint64_t randomSeed = 0;
    bool hostEntropy = false;
    bool preciseFaults = true;           // a fault names its very instruction (slower)
    bool directMemory = true; // the CPU reaches RAM at a fixed host offset where it can
};

} // namespace vandro::sim
