#include "batch_file.h"

#include "options.h"

#include <iostream>

namespace vandro::cli {

namespace {

std::vector<std::string> words(const std::string& text) {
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
        throw UsageError("a quote is not closed");
    if (inWord)
        out.push_back(word);
    return out;
}

} // namespace

BatchFile::BatchFile(const std::string& path) : path_(path), in_(&std::cin) {
    if (path == "-")
        return;
    file_.open(path);
    if (!file_)
        throw UsageError("cannot read the batch file '" + path + "'");
    in_ = &file_;
}

std::optional<BatchScenario> BatchFile::next() {
    for (std::string line; std::getline(*in_, line);) {
        ++line_;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        return BatchScenario{line_, words(line)};
    }
    return std::nullopt;
}

} // namespace vandro::cli
