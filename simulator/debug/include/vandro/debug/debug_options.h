#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace vandro::debug {

// What the command line asks of the debug layer.
struct DebugOptions {
    std::string symbols;                  // --symbols: the debug twin, when not beside the module
    std::optional<uint16_t> gdbPort;      // --gdb: serve gdb on the loopback
    std::string profilePath;              // --profile
    uint64_t profilePeriod = 10000;       // instructions between stack samples
    std::optional<uint64_t> watchdogMicros; // --watchdog
    bool trace = false;                   // --trace
    std::string tracePath;                // empty: standard error
    std::set<std::string> traceOnly;      // --trace-filter
    bool traceRuntime = false;            // --trace-runtime: the runtime's heap and locks too
    std::string coveragePath;             // --coverage: the lcov tracefile the run adds to
    bool coverageAll = false;             // --coverage-all: the SDK's libraries too
};

} // namespace vandro::debug
