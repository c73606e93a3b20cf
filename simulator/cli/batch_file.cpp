/*
 * Reads a batch file one scenario per call. The constructor opens the path, or uses standard input
 * for "-". Each next() reads on until it finds a line that is neither blank nor a '#' comment and
 * that the shard takes. A comment line directly above a scenario names it, and a blank line
 * between them drops the name. Only lines the shard takes are split into words.
 */
#include "batch_file.h"

#include "options.h"

#include <iostream>

namespace vandro::cli {

namespace {

// A double quote toggles quoting and is itself dropped, but it still marks a word, so "" gives an
// empty word; for run "a b"c the words are run and a bc.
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

BatchFile::BatchFile(const std::string& path, Shard shard)
    : path_(path), in_(&std::cin), shard_(shard) {
    if (path == "-")
        return;
    file_.open(path);
    if (!file_)
        throw UsageError("cannot read the batch file '" + path + "'");
    in_ = &file_;
}

std::optional<BatchScenario> BatchFile::next() {
    std::string comment;
    for (std::string line; std::getline(*in_, line);) {
        ++line_;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            comment.clear();
            continue;
        }
        if (line[first] == '#') {
            const size_t text = line.find_first_not_of(" \t#", first);
            const size_t end = line.find_last_not_of(" \t\r");
            comment = text == std::string::npos ? "" : line.substr(text, end + 1 - text);
            continue;
        }
        // The line is counted before it is split, so every scenario line keeps its place in the
        // shard's numbering, whether it is taken or malformed.
        if (!shard_.takes(scenarios_++)) {
            comment.clear();
            continue;
        }
        // Set before words() may throw, so scenarioName() also names a malformed line.
        name_ = comment.empty() ? "line " + std::to_string(line_) : comment;
        return BatchScenario{line_, words(line), name_};
    }
    return std::nullopt;
}

} // namespace vandro::cli
