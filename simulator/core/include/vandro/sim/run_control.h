#pragma once

#include <cstdint>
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
    Deadlock,       // no task can ever run again
    Stopped,        // the user stopped the simulator
};

const char* outcomeName(Outcome outcome);

struct RunEnd {
    Outcome outcome = Outcome::Running;
    int32_t result = 0;  // AppMain's, when it returned
    std::string message; // one line for the user (more lines for faults)
};

// The one place a run's end is decided; the first stop wins.
class RunControl {
  public:
    void stop(Outcome outcome, std::string message, int32_t result = 0) {
        if (end_.outcome == Outcome::Running)
            end_ = RunEnd{outcome, result, std::move(message)};
    }
    bool stopped() const { return end_.outcome != Outcome::Running; }
    const RunEnd& end() const { return end_; }

  private:
    RunEnd end_;
};

} // namespace vandro::sim
