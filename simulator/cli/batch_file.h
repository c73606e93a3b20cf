#pragma once

#include "shard.h"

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
    std::string name; // the comment line just above it, or "line N"
};

// A batch file, read a scenario at a time (so a program can feed the
// scenarios through a pipe, one after another's end): one scenario a line,
// written as its command-line options (words split at blanks; "double
// quotes" keep blanks in a word); blank lines and lines starting with '#'
// are skipped. "-" reads standard input. A comment line right above a
// scenario names it (in the JUnit report). With a shard, only its share of
// the scenarios is returned; lines outside the share are not even parsed.
class BatchFile {
  public:
    explicit BatchFile(const std::string& path, Shard shard = {}); // throws UsageError
    // The next scenario, or nothing at the end. Throws UsageError for a
    // malformed line, which is then skipped.
    std::optional<BatchScenario> next();
    const std::string& path() const { return path_; }
    // The line last read.
    unsigned lineNumber() const { return line_; }
    // The name of the scenario last read (also when its line was malformed).
    const std::string& scenarioName() const { return name_; }

  private:
    std::string path_;
    std::ifstream file_;
    std::istream* in_;
    unsigned line_ = 0;
    Shard shard_;
    unsigned scenarios_ = 0; // scenario lines seen, in or out of the shard
    std::string name_;
};

} // namespace vandro::cli
