#pragma once

#include "vandro/debug/symbols.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vandro::sim {
struct CpuContext;
class GuestMemory;
} // namespace vandro::sim

namespace vandro::debug {

struct Frame {
    uint32_t pc = 0;
    bool returnAddress = false; // a caller's frame: the pc follows the call
    unsigned repeats = 1;       // the same frame so many times over (recursion)
    const FunctionSymbol* function = nullptr;
    std::optional<SourceLine> line;
    // A function inlined into `function` at this pc: the frame shows it,
    // with its own line, and the next frame is its caller at the same pc.
    std::string inlined;
    // A function that left by a tail call: known only from the call-site
    // record of the next frame's call, it has no pc of its own; its line is
    // the tail call's, where its call-site records tell it.
    bool tailCall = false;

    // Where the frame's code lies: a caller's line is the call's, just before the pc.
    uint32_t lookup() const { return returnAddress ? pc - 1 : pc; }
    std::string functionName() const; // "??" when unknown
    std::string location() const;     // "file:line", or empty
    // "0x13800828 crash() at file.cpp:12"
    std::string describe() const;
};

// Walks a stack by the call-frame rules of the debug information; where there
// are none (no debug twin), the innermost frame's caller is taken from the
// link register. `pcIsReturn`: the context stopped in a firmware call, its pc
// being the call's return address.
class Unwinder {
  public:
    Unwinder(const Symbols* symbols, const sim::GuestMemory& memory)
        : symbols_(symbols), memory_(memory) {}

    // Runs of the same frame (a recursion) are folded into one; functions
    // inlined at a frame's pc and callers that tail-called are frames too.
    std::vector<Frame> backtrace(const sim::CpuContext& context, bool pcIsReturn,
                                 size_t limit = 100000) const;
    // Only the addresses, cheaply, without symbolising: for heap records and
    // profiles.
    std::vector<uint32_t> addresses(const sim::CpuContext& context, bool pcIsReturn,
                                    size_t limit) const;
    // Each frame's registers as far as the unwinding restores them (the
    // callee-saved ones and sp; pc is the frame's, as addresses() gives it
    // without bit 0).
    std::vector<Registers> frameRegisters(const sim::CpuContext& context, bool pcIsReturn,
                                          size_t limit) const;
    // The frames of addresses() taken before: inlined functions and callers
    // that tail-called (with the tail call's line) are frames too.
    std::vector<Frame> frames(const std::vector<uint32_t>& addresses) const;
    Frame symbolise(uint32_t pc, bool returnAddress) const;
    // The frame at `pc` with the functions inlined there before it.
    std::vector<Frame> expand(uint32_t pc, bool returnAddress) const;

  private:
    template <typename Visit>
    void walk(const sim::CpuContext& context, bool pcIsReturn, size_t limit, Visit&& visit) const;

    const Symbols* symbols_;
    const sim::GuestMemory& memory_;
};

} // namespace vandro::debug
