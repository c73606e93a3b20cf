/*
 * Reads, merges and writes lcov tracefiles, which hold line, function and branch coverage per
 * source file. parse builds a map per source of function lines and hit counts, line counts and
 * branch counts. merge adds another trace into it, and text writes it back with the totals worked
 * out afresh. mergeIntoFile joins these steps: it parses the file already at the path, if there is
 * one, adds this run's trace, and replaces the file.
 */
#include "vandro/debug/lcov_trace.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vandro::debug {

namespace {

// Splits on every comma and keeps empty fields: "a,,b" gives three fields, and an empty text gives
// one empty field.
std::vector<std::string> lcovFields(const std::string& text) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        // For the last field comma is npos, and substr then takes the rest of the text.
        out.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

uint64_t lcovCount(const std::string& text) {
    // Non-numeric text makes stod throw invalid_argument or out_of_range, which parse turns into
    // its own error. "3e+5" reads as 300000.
    size_t used = 0;
    // lcov writes counts that overflowed its doubles in exponent form
    const double value = std::stod(text, &used);
    // Trailing text such as "12x", or a negative count, is refused; the fraction of "1.5" is
    // dropped by the cast, giving 1.
    if (used != text.size() || value < 0)
        throw std::invalid_argument(text);
    return static_cast<uint64_t>(value);
}

} // namespace

LcovTrace LcovTrace::parse(const std::string& text) {
    LcovTrace trace;
    std::istringstream in(text);
    std::string line;
    // Counts every line read, blank ones included, for the error message.
    int number = 0;
    Source* source = nullptr;
    std::string sourceName;
    std::map<std::string, int> functionLines;
    try {
        while (std::getline(in, line)) {
            ++number;
            // Strips the carriage return of a CRLF file.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line.rfind("TN:", 0) == 0)
                continue;
            if (line == "end_of_record") {
                if (!source)
                    throw std::invalid_argument("end_of_record outside a record");
                source = nullptr;
                continue;
            }
            if (line.rfind("SF:", 0) == 0) {
                sourceName = line.substr(3);
                // A repeated SF line for the same name reopens the same entry, so its counts add
                // up.
                source = &trace.sources_[sourceName];
                continue;
            }
            const auto colon = line.find(':');
            // Only SF, end_of_record, TN and blank lines may stand outside a record.
            if (!source || colon == std::string::npos)
                throw std::invalid_argument("a line outside a source's record");
            const std::string key = line.substr(0, colon);
            const std::vector<std::string> f = lcovFields(line.substr(colon + 1));
            if (key == "FN" && f.size() >= 2) {
                // lcov 2 may give an end line before the name
                Function& fn = source->functions[f.back()];
                fn.line = std::stoi(f[0]);
            } else if (key == "FNDA" && f.size() == 2) {
                // Counts add, so a function listed twice is summed.
                source->functions[f[1]].count += lcovCount(f[0]);
            } else if (key == "DA" && f.size() >= 2) {
                // Fields after the count, such as a checksum, are ignored.
                source->lines[std::stoi(f[0])] += lcovCount(f[1]);
            } else if (key == "BRDA" && f.size() == 4) {
                // Branches are keyed by line, block and branch number.
                auto& taken =
                    source->branches[{std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2])}];
                // A "-" creates the entry but leaves it without a count unless a count is added
                // later.
                if (f[3] != "-")
                    taken = taken.value_or(0) + lcovCount(f[3]);
            } else if (key == "FNF" || key == "FNH" || key == "LF" || key == "LH" ||
                       key == "BRF" || key == "BRH" || key == "VER") {
                // totals: written anew from the records
            } else {
                throw std::invalid_argument("unknown record '" + key + "'");
            }
        }
    } catch (const std::invalid_argument& e) {
        // Both exception kinds, whether from stoi, stod or the checks above, become one error that
        // gives the line number and its text.
        throw std::runtime_error("line " + std::to_string(number) + " is not lcov's: " + line);
    } catch (const std::out_of_range&) {
        throw std::runtime_error("line " + std::to_string(number) + " is not lcov's: " + line);
    }
    // The last record had no end_of_record.
    if (source)
        throw std::runtime_error("the record of '" + sourceName + "' has no end_of_record");
    return trace;
}

void LcovTrace::addLine(const std::string& source, int line, uint64_t count) {
    // The count adds to any count already held for that line.
    sources_[source].lines[line] += count;
}

void LcovTrace::addFunction(const std::string& source, const std::string& name, int line,
                            uint64_t count) {
    // Each call overwrites the line, while the count adds.
    Function& f = sources_[source].functions[name];
    f.line = line;
    f.count += count;
}

void LcovTrace::merge(const LcovTrace& other) {
    for (const auto& [name, theirs] : other.sources_) {
        Source& ours = sources_[name];
        for (const auto& [function, f] : theirs.functions) {
            Function& mine = ours.functions[function];
            // A line of 0 is taken as unknown, so our line wins when both traces have one.
            if (mine.line == 0)
                mine.line = f.line;
            mine.count += f.count;
        }
        for (const auto& [line, count] : theirs.lines)
            ours.lines[line] += count;
        for (const auto& [at, taken] : theirs.branches) {
            auto& mine = ours.branches[at];
            // A "-" branch in other leaves ours unchanged; a count turns an empty entry into that
            // count.
            if (taken)
                mine = mine.value_or(0) + *taken;
        }
    }
}

std::string LcovTrace::text() const {
    std::string out;
    // sources_ is walked in name order, so records come out sorted by source name.
    for (const auto& [name, s] : sources_) {
        out += "TN:\nSF:" + name + "\n";
        size_t hit = 0;
        // lcov lists functions by line
        std::multimap<int, const std::string*> byLine;
        for (const auto& [function, f] : s.functions)
            byLine.emplace(f.line, &function);
        for (const auto& [line, function] : byLine)
            out += "FN:" + std::to_string(line) + "," + *function + "\n";
        for (const auto& [line, function] : byLine) {
            const uint64_t count = s.functions.at(*function).count;
            out += "FNDA:" + std::to_string(count) + "," + *function + "\n";
            // FNH counts the functions with a non-zero count.
            hit += count != 0;
        }
        out += "FNF:" + std::to_string(s.functions.size()) + "\nFNH:" + std::to_string(hit) + "\n";
        // BRF and BRH are written only for sources that have branch records.
        if (!s.branches.empty()) {
            hit = 0;
            for (const auto& [at, taken] : s.branches) {
                out += "BRDA:" + std::to_string(std::get<0>(at)) + "," +
                       std::to_string(std::get<1>(at)) + "," + std::to_string(std::get<2>(at)) +
                       "," + (taken ? std::to_string(*taken) : "-") + "\n";
                // A "-" branch counts as found but not as hit.
                hit += taken && *taken != 0;
            }
            out += "BRF:" + std::to_string(s.branches.size()) + "\nBRH:" + std::to_string(hit) +
                   "\n";
        }
        hit = 0;
        for (const auto& [line, count] : s.lines) {
            out += "DA:" + std::to_string(line) + "," + std::to_string(count) + "\n";
            hit += count != 0;
        }
        out += "LF:" + std::to_string(s.lines.size()) + "\nLH:" + std::to_string(hit) +
               "\nend_of_record\n";
    }
    return out;
}

void mergeIntoFile(const LcovTrace& trace, const std::string& path) {
    LcovTrace merged;
    // A missing or unreadable file leaves merged empty, so the first run creates the file.
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        try {
            // A parse error is rethrown with the path, so the message names the file that is not a
            // tracefile.
            merged = LcovTrace::parse(text.str());
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("--coverage: '" + path +
                                     "' is no lcov tracefile to add this run to (" + e.what() +
                                     ")");
        }
    }
    merged.merge(trace);
    // Written beside and renamed: a run stopped half-way leaves the old file whole.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << merged.text();
        out.close();
        // close flushes the stream, so write errors show in its state here.
        if (!out)
            throw std::runtime_error("cannot write the coverage '" + path + "'");
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The partial file is removed, and the old file stays as it was.
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write the coverage '" + path + "'");
    }
}

} // namespace vandro::debug
