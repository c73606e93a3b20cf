#pragma once

#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace vandro::cli {

// One run of a batch: the options of its line in the batch file.
struct BatchScenario {
    unsigned line = 0;
    std::vector<std::string> args;
};

// A batch file, read a scenario at a time (so a program can feed the
// scenarios through a pipe, one after another's end): one scenario a line,
// written as its command-line options (words split at blanks; "double
// quotes" keep blanks in a word); blank lines and lines starting with '#'
// are skipped. "-" reads standard input.
class BatchFile {
  public:
    explicit BatchFile(const std::string& path); // throws UsageError
    // The next scenario, or nothing at the end. Throws UsageError for a
    // malformed line, which is then skipped.
    std::optional<BatchScenario> next();
    const std::string& path() const { return path_; }
    // The line last read.
    unsigned lineNumber() const { return line_; }

  private:
    std::string path_;
    std::ifstream file_;
    std::istream* in_;
    unsigned line_ = 0;
};

} // namespace vandro::cli
