#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace vandro::debug {

// An lcov tracefile: for each source file, its functions and lines with
// their execution counts (and branches, kept when merging a file lcov
// wrote). Merging adds counts, as `lcov -a` does, so that runs of a test
// suite sum into one file.
class LcovTrace {
  public:
    struct Function {
        int line = 0;
        uint64_t count = 0;
    };
    struct Source {
        std::map<std::string, Function> functions; // by name as linked
        std::map<int, uint64_t> lines;
        // line, block, branch -> times taken; absent: its block never ran ("-")
        std::map<std::tuple<int, int, int>, std::optional<uint64_t>> branches;
    };

    // Throws std::runtime_error, naming the line, for text that is no tracefile.
    static LcovTrace parse(const std::string& text);

    void addLine(const std::string& source, int line, uint64_t count);
    void addFunction(const std::string& source, const std::string& name, int line, uint64_t count);
    void merge(const LcovTrace& other);
    std::string text() const;

    const std::map<std::string, Source>& sources() const { return sources_; }

  private:
    std::map<std::string, Source> sources_;
};

// Merges `trace` into the tracefile at `path` (written anew when it does
// not exist). Throws std::runtime_error.
void mergeIntoFile(const LcovTrace& trace, const std::string& path);

} // namespace vandro::debug
