#pragma once

#include "shard.h"

#include "vandro/debug/debug_options.h"
#include "vandro/sim/settings.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vandro::cli {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Options {
    sim::Settings settings;
    std::string module;
    bool headless = false;
    std::optional<bool> realtime; // default: on in the window, off headless
    std::string inputScript;
    std::string recordPath;
    std::vector<std::string> screenshots;         // TIME:FILE or frame:N:FILE
    std::vector<std::string> expectedScreenshots; // the same, FILE being the expected picture
    std::optional<int> resultStatus; // the status of every run the module ends by returning
    std::string frameLog;
    std::string wavPath;
    std::string reportPath;
    int scale = 3;
    bool mute = false;
    bool help = false;
    bool version = false;
    debug::DebugOptions debug; // symbols, trace, profile, watchdog, GDB
    std::string batchFile; // many runs, one a line of this file
    std::string logPath;   // messages and the module's output, instead of standard error
    std::string junitPath; // the batch's results as JUnit XML
    std::optional<Shard> shard; // this run's share of the batch
    unsigned explore = 0;  // runs under this many perturbed schedules, compared with today's

    bool paced() const { return realtime.value_or(!headless); }
};

// Throws UsageError with a message fit for the user.
Options parseOptions(const std::vector<std::string>& args);
std::string helpText();

} // namespace vandro::cli
