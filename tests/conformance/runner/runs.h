// Running a module's tests in the simulator, headless: from its first test,
// and again from the test after any that ended the run, until every test of
// the module has a result.
#pragma once

#include "builds.h"

#include <map>
#include <optional>

namespace conformance {

struct RunLimits {
    int testSeconds = 20; // virtual seconds a test may run without a result
};

std::map<int, Result> runModule(const Workspace& workspace, const Builds& builds, const Module& module,
                                const std::vector<TestCase>& tests, const RunLimits& limits);

// The verdict of one run of a module, from what the simulator printed and
// its exit status: the results of the tests it began (a test whose "begin"
// has no "end" ended the run), as runModule reads them; and, when asked, the
// lines each test printed.
std::map<int, Result> readRun(const std::string& output, int status,
                              std::map<int, std::vector<std::string>>* printedBy = nullptr);

// Whether the lines a test printed (blank lines aside) begin with lines
// matching `globs` in order; else why not.
std::optional<std::string> outputMismatch(const std::vector<std::string>& printed,
                                          const std::vector<std::string>& globs);

} // namespace conformance
