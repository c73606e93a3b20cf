/*
 * Reads the simulator's report line by line, not as full JSON, into a map from each key to its raw
 * value text, and answers typed lookups on that map. number parses the raw text unless it is null
 * or quoted; integer truncates that number and gives -1 when there is none; text strips the
 * surrounding quotes.
 */
#include "run_report.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace game_e2e {

// A file that cannot be opened yields empty text, so parse returns an empty report.
RunReport RunReport::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

// The simulator writes one member a line ("key": value); texts are the only
// values that may hold commas.
RunReport RunReport::parse(const std::string& json) {
    RunReport report;
    std::istringstream lines(json);
    for (std::string line; std::getline(lines, line);) {
        // A line counts only when it has a quoted key followed later by a colon, so braces and
        // blank lines are skipped. Each npos carries through to the next find, so one check covers
        // all three.
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        const size_t colon = close == std::string::npos ? close : line.find(':', close);
        if (colon == std::string::npos)
            continue;
        // For the line "rate": 44100, the value is trimmed to 44100. A text keeps its quotes,
        // which number and text use to tell it apart, and only commas outside those quotes are
        // stripped.
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (std::isspace(static_cast<unsigned char>(value.back())) ||
                                  value.back() == ','))
            value.pop_back();
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
            value.erase(0, 1);
        // A key that appears twice keeps its last value.
        report.values_[line.substr(open + 1, close - open - 1)] = value;
    }
    return report;
}

std::optional<double> RunReport::number(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end() || found->second.empty() || found->second == "null" ||
        found->second.front() == '"')
        return std::nullopt;
    try {
        return std::stod(found->second);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int64_t RunReport::integer(const std::string& key) const {
    const std::optional<double> value = number(key);
    // Truncates toward zero, so 2.9 gives 2.
    return value ? static_cast<int64_t>(*value) : -1;
}

std::string RunReport::text(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end())
        return "";
    const std::string& v = found->second;
    // A value shorter than two characters, or one without quotes, comes back raw, so a number is
    // returned as its digits.
    return v.size() >= 2 && v.front() == '"' ? v.substr(1, v.size() - 2) : v;
}

} // namespace game_e2e
