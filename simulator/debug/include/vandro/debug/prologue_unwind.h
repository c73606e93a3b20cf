#pragma once

#include "vandro/debug/symbols.h"

namespace vandro::sim {
class GuestMemory;
}

namespace vandro::debug {

// Unwinds a frame of code that has no call-frame information (the prebuilt
// libraries carry neither .debug_frame nor .ARM.exidx) from its instructions:
// the function's start comes from the symbol table, and its prologue (pushes,
// stack adjustments, the frame pointer) says where the caller's registers
// lie. In the innermost frame an epilogue under way is followed instead, and
// a function that saved nothing returns through the link register.
class PrologueUnwinder {
  public:
    PrologueUnwinder(const Symbols& symbols, const sim::GuestMemory& memory)
        : symbols_(symbols), memory_(memory) {}

    // `callee[15]` is the frame's pc (for a caller's frame, within its call
    // instruction); `innermost`: its registers are the CPU's own, the link
    // register included. False when the code cannot be read as a frame.
    bool unwind(const Registers& callee, bool innermost, Registers& caller) const;

  private:
    bool armPrologue(const FunctionSymbol& f, const Registers& callee, bool innermost,
                     Registers& caller) const;
    bool armEpilogue(const Registers& callee, Registers& caller) const;
    bool thumbPrologue(const FunctionSymbol& f, const Registers& callee, bool innermost,
                       Registers& caller) const;

    const Symbols& symbols_;
    const sim::GuestMemory& memory_;
};

} // namespace vandro::debug
