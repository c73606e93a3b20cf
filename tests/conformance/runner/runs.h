// Running a module's tests in the simulator, headless: from its first test,
// and again from the test after any that ended the run, until every test of
// the module has a result.
#pragma once

#include "builds.h"

#include <map>

namespace conformance {

struct RunLimits {
    int testSeconds = 20; // virtual seconds a test may run without a result
};

std::map<int, Result> runModule(const Workspace& workspace, const Builds& builds, const Module& module,
                                const RunLimits& limits);

// The verdict of one run of a module, from what the simulator printed and
// its exit status: the results of the tests it began (a test whose "begin"
// has no "end" ended the run), as runModule reads them.
std::map<int, Result> readRun(const std::string& output, int status);

} // namespace conformance
