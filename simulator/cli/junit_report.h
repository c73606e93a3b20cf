#pragma once

#include "vandro/sim/run_control.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vandro::cli {

// The outcome of one scenario of a batch, as a CI system shows it.
struct JUnitCase {
    std::string name;
    double seconds = 0;
    int status = 0;       // vandro-sim's exit status for the scenario; 0 passed
    std::string message;  // the first line the simulator printed about it
    std::string ending;   // what happened, in a few words; empty: told by the status
};

// --junit FILE: a batch's results in the JUnit XML that CI systems read: one
// <testsuite> named after the batch file, one <testcase> a scenario, and a
// <failure> (or an <error>, for a scenario the simulator could not even run:
// bad options, unreadable module, host failure) in each that did not pass.
class JUnitReport {
  public:
    explicit JUnitReport(std::string suite) : suite_(std::move(suite)) {}
    void add(JUnitCase result) { cases_.push_back(std::move(result)); }
    std::string xml() const;
    void write(const std::string& path) const; // throws frontend::Error

  private:
    std::string suite_;
    std::vector<JUnitCase> cases_;
};

// What an exit status means, in a few words ("guest fault").
std::string describeStatus(int status);
// What ended a run, in a few words: the simulator's own ending ("hang",
// "deadlock") or the module's result; a status that does not come from the
// run (a usage error, a picture that differs) is told by the status.
std::string describeEnding(int status, sim::Outcome outcome, int32_t result);

} // namespace vandro::cli
