#pragma once

#include "vandro/debug/lcov_trace.h"
#include "vandro/sim/cpu.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vandro::debug {

// Address ranges [start, end) of code.
using CodeRanges = std::vector<std::pair<uint32_t, uint32_t>>;

// The module's own code in its link map (NAME.app.map, as the SDK's module
// function writes it): the code sections of the object files linked as
// such, not those taken from libraries (archives). Empty when the map
// cannot be read.
std::optional<CodeRanges> ownCodeOf(const std::string& linkMap);

// How often each instruction ran, from the CPU's block counts.
class InstructionCounts {
  public:
    explicit InstructionCounts(const std::vector<sim::BlockCount>& blocks);
    uint64_t at(uint32_t address) const;
    // The most any instruction in [start, end) ran; end == start: the one at start.
    uint64_t most(uint32_t start, uint32_t end) const;

  private:
    std::vector<std::pair<uint32_t, uint64_t>> steps_; // from this address on, this count
};

// The lines and functions of the code in `debugTwin` (an ELF with DWARF
// line tables) with how often they ran: a line's count is the most any of
// its instructions ran (so a loop's condition counts its tests, as gcov
// counts it), a function's the runs of its entry. Only code within `only`,
// when given. Throws std::runtime_error when the file has no line tables.
LcovTrace coverageOf(const std::string& debugTwin, const InstructionCounts& counts,
                     const std::optional<CodeRanges>& only);

} // namespace vandro::debug
