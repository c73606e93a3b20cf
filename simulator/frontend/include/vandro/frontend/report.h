#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vandro::frontend {

// The summary of one run, written by --report as a JSON object with the keys
// result (null when the module did not return), exit_reason,
// virtual_time_us, instructions, instructions_per_second, frames_flushed,
// audio_buffers_played, audio_underruns, heap_blocks_held, heap_bytes_held,
// tasks_alive, heap_allocations, heap_peak_bytes, error (only when the run
// had one), real_time_s, host_cycles and host_cycles_translated (the run's
// host time and the part of it in translated guest code, in time-stamp
// counter ticks: only their ratio means anything), then
// instructions_priority_N for each task priority N that executed
// instructions.
struct RunReport {
    std::optional<int> result; // AppMain's result
    std::string exitReason;    // "returned", "quit by user", "time limit"...
    uint64_t virtualMicroseconds = 0;
    uint64_t instructions = 0;
    uint64_t framesFlushed = 0;
    uint64_t audioBuffersPlayed = 0;
    uint64_t audioUnderruns = 0;
    uint64_t heapBlocksHeld = 0; // firmware heap, at exit
    uint64_t heapBytesHeld = 0;
    uint64_t tasksAlive = 0; // at exit
    std::string error;       // what the module did wrong though it returned; empty if nothing
    uint64_t heapAllocations = 0; // firmware mallocs made over the run
    uint64_t heapPeakBytes = 0;   // the most bytes the heap held at once
    double realSeconds = 0;  // wall time of the run
    uint64_t hostCycles = 0;
    uint64_t hostCyclesTranslated = 0;
    std::map<unsigned, uint64_t> instructionsByPriority;
    // The debug layer's fields (stop_*, task_N_*, leak_*), written last.
    std::vector<std::pair<std::string, std::variant<std::string, int64_t>>> debugFields;

    // Guest instructions per second of real time; 0 when no time was measured.
    double instructionsPerSecond() const;

    std::string toJson() const;
};

void writeReport(const std::string& path, const RunReport& report); // throws Error

} // namespace vandro::frontend
