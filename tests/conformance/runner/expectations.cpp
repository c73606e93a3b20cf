/*
 * Reads a list of test patterns with reasons and finds the first rule that matches a test. The
 * list can be the not-applicable file or the known-failures file. read trims each line, skips
 * blank and '#' lines, splits at the first " | " into pattern and reason, and strips a "require:"
 * prefix into a flag. reasonFor walks the rules in file order. It matches a requirement rule by
 * fnmatch against each of the test's requires, and any other rule against its name.
 */
#include "expectations.h"

#include <fnmatch.h>

#include <fstream>
#include <stdexcept>

namespace conformance {
namespace {

// Strips spaces, tabs and carriage returns from both ends; a line of only those becomes empty, so
// read skips it.
std::string trimmed(const std::string& s) {
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

} // namespace

Expectations Expectations::read(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    Expectations list;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::string text = trimmed(line);
        if (text.empty() || text[0] == '#')
            continue;
        size_t bar = text.find(" | ");
        if (bar == std::string::npos)
            throw std::runtime_error(file.string() + ":" + std::to_string(number) +
                                     ": expected \"PATTERN | REASON\"");
        Rule rule{trimmed(text.substr(0, bar)), trimmed(text.substr(bar + 3))};
        if (rule.pattern.rfind("require:", 0) == 0) {
            rule.requirement = true;
            rule.pattern = rule.pattern.substr(8);
        }
        list.rules_.push_back(rule);
    }
    return list;
}

std::optional<std::string> Expectations::reasonFor(const TestCase& test) const {
    for (const Rule& rule : rules_) {
        if (rule.requirement) {
            for (const std::string& what : test.requires)
                if (fnmatch(rule.pattern.c_str(), what.c_str(), 0) == 0)
                    return rule.reason;
        } else if (fnmatch(rule.pattern.c_str(), test.name.c_str(), 0) == 0) {
            return rule.reason;
        }
    }
    return std::nullopt;
}

} // namespace conformance
