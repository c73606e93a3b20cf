#include "batch_file.h"

#include "options.h"

#include <fstream>

namespace vandro::cli {

namespace {

std::vector<std::string> words(const std::string& text, const std::string& where) {
    std::vector<std::string> out;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord)
                out.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        throw UsageError(where + ": a quote is not closed");
    if (inWord)
        out.push_back(word);
    return out;
}

} // namespace

std::vector<BatchScenario> readBatchFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw UsageError("cannot read the batch file '" + path + "'");
    std::vector<BatchScenario> scenarios;
    unsigned number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        scenarios.push_back({number, words(line, path + ":" + std::to_string(number))});
    }
    if (scenarios.empty())
        throw UsageError("the batch file '" + path + "' names no scenario");
    return scenarios;
}

} // namespace vandro::cli
