/*
 * Produces an lcov trace from executed block counts and a debug file's DWARF. ownCodeOf() reads a
 * linker map into sorted address ranges of the program's own code; these can limit what is
 * counted. InstructionCounts turns block counts into a step function over addresses. coverageOf()
 * walks each compilation unit, records its functions with their entry counts, then gives each
 * source line the largest count among its instructions.
 */
#include "vandro/debug/coverage.h"

#include "vandro/debug/symbols.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>

namespace vandro::debug {

// Returns nothing when the map cannot be opened or has no memory-map heading. Otherwise it returns
// the sorted [start, end) ranges of .text sections not taken from an archive member.
std::optional<CodeRanges> ownCodeOf(const std::string& linkMap) {
    std::ifstream in(linkMap);
    if (!in)
        return std::nullopt;
    // " .text.name  0xADDRESS  0xSIZE  object" (a long name alone on its
    // line, the rest on the next); an archive's member is "lib.a(member)".
    static const std::regex named(R"(^ (\.text\S*)(?:\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)\s+(\S.*))?$)");
    static const std::regex rest(R"(^\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)\s+(\S.*)$)");
    static const std::regex member(R"(\.a\(.*\)$)");
    CodeRanges own;
    bool inMap = false;
    bool pending = false; // a section name whose numbers are on the next line
    const auto add = [&](const std::string& start, const std::string& size,
                         const std::string& object) {
        const uint64_t from = std::stoull(start, nullptr, 16);
        const uint64_t bytes = std::stoull(size, nullptr, 16);
        // Sections of size zero or at address zero are left out, and so are those from members
        // such as "lib.a(x.o)".
        if (bytes != 0 && from != 0 && !std::regex_search(object, member))
            own.emplace_back(static_cast<uint32_t>(from), static_cast<uint32_t>(from + bytes));
    };
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!inMap) {
            // Lines before the memory-map heading are skipped.
            inMap = line.rfind("Linker script and memory map", 0) == 0;
            continue;
        }
        if (pending && std::regex_match(line, m, rest)) {
            add(m[1], m[2], m[3]);
            pending = false;
            continue;
        }
        // A pending name whose next line does not carry the numbers is dropped.
        pending = false;
        if (std::regex_match(line, m, named)) {
            if (m[2].matched)
                add(m[2], m[3], m[4]);
            else
                pending = true;
        }
    }
    if (!inMap)
        return std::nullopt;
    std::sort(own.begin(), own.end());
    return own;
}

// Builds a difference map: +count at each block's start and -count just past its inclusive last
// address. It then keeps the running sum at each change. For example, blocks [0x100,0x10c]×5 and
// [0x108,0x110]×2 give steps (0x100,5), (0x108,7), (0x10d,2) and (0x111,0).
InstructionCounts::InstructionCounts(const std::vector<sim::BlockCount>& blocks) {
    std::map<uint32_t, int64_t> changes;
    for (const sim::BlockCount& b : blocks) {
        changes[b.start] += static_cast<int64_t>(b.count);
        changes[b.last + 1] -= static_cast<int64_t>(b.count);
    }
    int64_t value = 0;
    for (const auto& [address, change] : changes) {
        value += change;
        steps_.emplace_back(address, static_cast<uint64_t>(value));
    }
}

uint64_t InstructionCounts::at(uint32_t address) const {
    // Pairing address with UINT64_MAX finds the first step strictly after address; the step before
    // it covers address. In the example above, at(0x10a) is 7, and an address below every step
    // gives 0.
    auto after = std::upper_bound(steps_.begin(), steps_.end(), std::make_pair(address, UINT64_MAX));
    return after == steps_.begin() ? 0 : std::prev(after)->second;
}

// Takes the largest count over [start, end): the value at start and every step that begins inside
// the range. In the example above, most(0x100, 0x10e) is 7; an empty range gives at(start).
uint64_t InstructionCounts::most(uint32_t start, uint32_t end) const {
    uint64_t best = at(start);
    auto it = std::upper_bound(steps_.begin(), steps_.end(), std::make_pair(start, UINT64_MAX));
    for (; it != steps_.end() && it->first < end; ++it)
        best = std::max(best, it->second);
    return best;
}

namespace {

// With no ranges, every address counts. Otherwise the address must lie below the end of the last
// range that starts at or below it.
bool inRanges(const std::optional<CodeRanges>& only, uint32_t address) {
    if (!only)
        return true;
    auto after = std::upper_bound(only->begin(), only->end(), std::make_pair(address, UINT32_MAX));
    return after != only->begin() && address < std::prev(after)->second;
}

// Owns one file's descriptor and libdw handle and releases both; dwarf stays null when either
// opening step fails.
struct CoverageDwarf {
    int fd = -1;
    Dwarf* dwarf = nullptr;
    explicit CoverageDwarf(const std::string& path) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            dwarf = dwarf_begin(fd, DWARF_C_READ);
    }
    ~CoverageDwarf() {
        if (dwarf)
            dwarf_end(dwarf);
        if (fd >= 0)
            close(fd);
    }
};

// Returns the first of the linkage name, the older MIPS linkage name and the plain name that
// yields a string, following abstract origins and specifications through dwarf_attr_integrate.
std::string coverageName(Dwarf_Die* die) {
    Dwarf_Attribute attr;
    for (const int name : {DW_AT_linkage_name, DW_AT_MIPS_linkage_name, DW_AT_name})
        if (const char* text = dwarf_formstring(dwarf_attr_integrate(die, name, &attr)))
            return text;
    return {};
}

struct FunctionEntry {
    std::string file;
    int line = 0; // the line that declares the function
};

// The concrete coverageFunctions of a unit, nested ones (C++ classes, namespaces)
// too, into `trace` with the runs of their entry; `entries` keeps where each
// is declared, by its entry address.
void coverageFunctions(Dwarf_Die* parent, const InstructionCounts& counts,
               const std::optional<CodeRanges>& only, LcovTrace& trace,
               std::map<uint32_t, FunctionEntry>& entries) {
    Dwarf_Die child;
    if (dwarf_child(parent, &child) != 0)
        return;
    do {
        const int tag = dwarf_tag(&child);
        if (tag == DW_TAG_namespace || tag == DW_TAG_class_type || tag == DW_TAG_structure_type) {
            coverageFunctions(&child, counts, only, trace, entries);
            // A continue in a do-while still reaches the sibling test, so the walk moves on after
            // recursing.
            continue;
        }
        Dwarf_Addr low = 0;
        // Subprograms without a low pc, such as declarations and abstract inline instances, have
        // no code and are skipped, as are those outside the allowed ranges.
        if (tag != DW_TAG_subprogram || dwarf_lowpc(&child, &low) != 0 ||
            !inRanges(only, static_cast<uint32_t>(low)))
            continue;
        const char* file = dwarf_decl_file(&child);
        int line = 0;
        const std::string name = coverageName(&child);
        if (!file || dwarf_decl_line(&child, &line) != 0 || name.empty())
            continue;
        const std::string shown = shownSourcePath(file);
        // A function's call count is the count at its entry address.
        trace.addFunction(shown, name, line, counts.at(static_cast<uint32_t>(low)));
        entries[static_cast<uint32_t>(low)] = {shown, line};
    } while (dwarf_siblingof(&child, &child) == 0);
}

} // namespace

LcovTrace coverageOf(const std::string& debugTwin, const InstructionCounts& counts,
                     const std::optional<CodeRanges>& only) {
    CoverageDwarf file(debugTwin);
    if (!file.dwarf)
        throw std::runtime_error("--coverage: '" + debugTwin + "' has no line tables");
    // A line's instructions may lie in several places (a loop's test at its
    // foot): its count is the largest, its rows gathered first.
    std::map<std::pair<std::string, int>, uint64_t> lines;
    Dwarf_Off offset = 0, next = 0;
    size_t headerSize = 0;
    LcovTrace trace;
    // dwarf_nextcu reports each unit's header size; the unit's DIE follows that header.
    while (dwarf_nextcu(file.dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die cu;
        const Dwarf_Off dieOffset = offset + headerSize;
        offset = next;
        if (!dwarf_offdie(file.dwarf, dieOffset, &cu))
            continue;
        std::map<uint32_t, FunctionEntry> entries;
        coverageFunctions(&cu, counts, only, trace, entries);
        Dwarf_Lines* rows = nullptr;
        size_t count = 0;
        if (dwarf_getsrclines(&cu, &rows, &count) != 0)
            continue;
        for (size_t i = 0; i < count; ++i) {
            Dwarf_Line* row = dwarf_onesrcline(rows, i);
            bool end = false;
            // End-of-sequence rows mark the address just past a sequence and own no code.
            dwarf_lineendsequence(row, &end);
            if (end)
                continue;
            Dwarf_Addr start = 0, stop = 0;
            int number = 0;
            dwarf_lineaddr(row, &start);
            dwarf_lineno(row, &number);
            const char* source = dwarf_linesrc(row, nullptr, nullptr);
            if (number <= 0 || !source || !inRanges(only, static_cast<uint32_t>(start)))
                continue;
            // A row covers addresses up to the next row's. For the last row, or when the next row
            // lies lower, the range is empty and most() falls back to the count at start.
            stop = start;
            if (i + 1 < count)
                dwarf_lineaddr(dwarf_onesrcline(rows, i + 1), &stop);
            if (stop < start)
                stop = start;
            std::string shown = shownSourcePath(source);
            // The entry's code (its prologue) is the line that declares the
            // function, as gcov counts a function's calls, rather than the
            // brace that opens its body.
            if (auto entry = entries.find(static_cast<uint32_t>(start));
                entry != entries.end() && entry->second.file == shown)
                number = entry->second.line;
            uint64_t& most = lines[{std::move(shown), number}];
            most = std::max(most, counts.most(static_cast<uint32_t>(start),
                                              static_cast<uint32_t>(stop)));
        }
    }
    // Lines go out sorted by file and then by line, as the map keeps them.
    for (const auto& [where, most] : lines)
        trace.addLine(where.first, where.second, most);
    return trace;
}

} // namespace vandro::debug
