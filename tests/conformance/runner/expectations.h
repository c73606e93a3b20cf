// The committed list of tests that cannot apply to a console, each with its
// reason. A line is "PATTERN | REASON": PATTERN is a glob over the test's name
// ("27_io/filesystem/*"), or "require:WHAT" for every test whose directives
// require WHAT ("require:namedlocale", "require:effective-target=pthread").
// The first line that matches gives the reason.
#pragma once

#include "test_case.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace conformance {

class Expectations {
  public:
    // Reads the list; a line without " | " is refused with its number.
    static Expectations read(const std::filesystem::path& file);

    // The reason a test does not apply, when a line names it.
    std::optional<std::string> reasonFor(const TestCase& test) const;

  private:
    struct Rule {
        std::string pattern;
        std::string reason;
        bool requirement = false;
    };
    std::vector<Rule> rules_;
};

} // namespace conformance
