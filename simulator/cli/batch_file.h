#pragma once

#include <string>
#include <vector>

namespace vandro::cli {

// One run of a batch: the options of its line in the batch file.
struct BatchScenario {
    unsigned line = 0;
    std::vector<std::string> args;
};

// A batch file: one scenario a line, written as its command-line options
// (words split at blanks; "double quotes" keep blanks in a word); blank lines
// and lines starting with '#' are skipped. Throws UsageError.
std::vector<BatchScenario> readBatchFile(const std::string& path);

} // namespace vandro::cli
