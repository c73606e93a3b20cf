/*
 * Turns a stopped guest CPU context into frames for display. walk() steps from the current
 * registers to each caller: first by the symbols' unwind rules, then by reading the prologue, and
 * for the innermost frame alone by the link register. addresses() and frameRegisters() collect
 * what walk() visits, and each address has bit 0 set when it is a return address. frames() decodes
 * that bit, expands inlined scopes through expand(), folds repeated frames and inserts frames lost
 * to tail calls.
 */
#include "vandro/debug/backtrace.h"

#include "vandro/debug/prologue_unwind.h"
#include "vandro/sim/cpu.h"
#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"

#include <cstdio>

namespace vandro::debug {

namespace {

// The walk ends once pc reaches this span, from the firmware's text up to the text buffer.
bool inFirmware(uint32_t pc) {
    return pc >= sim::layout::kFirmwareText && pc < sim::layout::kTextBuffer;
}

} // namespace

std::string Frame::functionName() const {
    if (!inlined.empty())
        return inlined;
    return function ? function->shown : "??";
}

std::string Frame::location() const {
    return line ? line->file + ":" + std::to_string(line->line) : std::string();
}

std::string Frame::describe() const {
    char address[16];
    std::snprintf(address, sizeof address, "0x%08x", pc);
    std::string text = std::string(address) + " " + functionName();
    if (line)
        text += " at " + location();
    if (!inlined.empty())
        text += " (inlined)";
    // A tail-call frame is never given a pc, so its text is rebuilt without an address.
    if (tailCall)
        text = functionName() + (line ? " at " + location() : std::string()) +
               " (tail call: its frame is gone)";
    if (repeats > 1)
        text += " (" + std::to_string(repeats) + " frames)";
    return text;
}

Frame Unwinder::symbolise(uint32_t pc, bool returnAddress) const {
    Frame frame;
    frame.pc = pc;
    frame.returnAddress = returnAddress;
    if (symbols_) {
        frame.function = symbols_->function(frame.lookup());
        frame.line = symbols_->line(frame.lookup());
    }
    return frame;
}

std::vector<uint32_t> Unwinder::addresses(const sim::CpuContext& context, bool pcIsReturn,
                                          size_t limit) const {
    std::vector<uint32_t> pcs;
    walk(context, pcIsReturn, limit, [&](uint32_t pc, const Registers&) { pcs.push_back(pc); });
    return pcs;
}

std::vector<Registers> Unwinder::frameRegisters(const sim::CpuContext& context,
                                                bool pcIsReturn, size_t limit) const {
    std::vector<Registers> out;
    walk(context, pcIsReturn, limit, [&](uint32_t, const Registers& regs) { out.push_back(regs); });
    return out;
}

template <typename Visit>
void Unwinder::walk(const sim::CpuContext& context, bool pcIsReturn, size_t limit,
                    Visit&& visit) const {
    size_t walked = 0;
    Registers regs = context.regs;
    // The Thumb bit is cleared so addresses compare and look up as plain code addresses; bit 0 is
    // reused below to mark return addresses.
    regs[15] &= ~1u;
    bool isReturn = pcIsReturn;
    while (walked < limit && memory_.contains(regs[15], 4) && !inFirmware(regs[15])) {
        visit(regs[15] | (isReturn ? 1u : 0u), regs); // bit 0: a return address
        ++walked;
        Registers callee = regs;
        // A return address points past the call, so the callee state steps back one byte into the
        // call instruction and the lookup stays inside the calling function.
        callee[15] = isReturn ? regs[15] - 1 : regs[15];
        Registers caller;
        const bool innermost = walked == 1;
        // The prologue reader may treat pc as inside the prologue only for the innermost frame,
        // and only when the context's pc was not a return address.
        if ((symbols_ && symbols_->unwind(memory_, callee, caller)) ||
            (symbols_ && PrologueUnwinder(*symbols_, memory_)
                             .unwind(callee, innermost && !pcIsReturn, caller))) {
            caller[15] &= ~1u;
            // A caller at the same pc and sp makes no progress, and a caller sp below the callee's
            // goes against a downward-growing stack; either case ends the walk.
            if ((caller[15] == regs[15] && caller[13] == regs[13]) || caller[13] < regs[13])
                break;
        } else if (innermost && (regs[14] & ~1u) != regs[15]) {
            caller = regs; // a leaf, or no rules at all: the link register
            caller[15] = regs[14] & ~1u;
        } else {
            break;
        }
        regs = caller;
        isReturn = true;
    }
}

// Gives one frame per enclosing inlined scope, then the real frame. With three scopes, the first
// two become inlined frames with their own names and lines, and the real frame takes the last
// scope's line. Without symbols or a function, only the symbolised frame is returned.
std::vector<Frame> Unwinder::expand(uint32_t pc, bool returnAddress) const {
    Frame frame = symbolise(pc, returnAddress);
    if (!symbols_ || !frame.function)
        return {frame};
    const std::vector<Symbols::Scope> scopes = symbols_->scopes(frame.lookup());
    std::vector<Frame> out;
    for (size_t i = 0; i + 1 < scopes.size(); ++i) {
        Frame inlined = frame;
        inlined.inlined = scopes[i].name;
        inlined.line = scopes[i].line;
        out.push_back(inlined);
    }
    if (!scopes.empty())
        frame.line = scopes.back().line;
    out.push_back(frame);
    return out;
}

std::vector<Frame> Unwinder::backtrace(const sim::CpuContext& context, bool pcIsReturn,
                                       size_t limit) const {
    return frames(addresses(context, pcIsReturn, limit));
}

std::vector<Frame> Unwinder::frames(const std::vector<uint32_t>& addresses) const {
    std::vector<Frame> frames;
    std::optional<size_t> callee; // the real frame before this one
    for (uint32_t pc : addresses) {
        // Once at least two frames exist, a pc equal to the last real frame's is folded into it by
        // raising repeats instead of being listed again.
        if (callee && frames[*callee].pc == (pc & ~1u) && frames.size() > 1) {
            ++frames[*callee].repeats;
            continue;
        }
        const bool isReturn = (pc & 1u) != 0;
        std::vector<Frame> here = expand(pc & ~1u, isReturn);
        // A call whose record names another function than the one found
        // below it: that one was reached by tail calls from the function called.
        if (callee && isReturn && symbols_ && frames[*callee].function) {
            const auto called = symbols_->calledFrom(pc & ~1u);
            if (called && *called != frames[*callee].function->shown) {
                Frame tail;
                tail.tailCall = true;
                tail.inlined = *called;
                tail.line = symbols_->tailCallLine(*called, frames[*callee].function->shown);
                frames.push_back(tail);
            }
        }
        // This index is taken after any tail frame was pushed, so it names the last frame of here,
        // the real one, once here is appended.
        callee = frames.size() + here.size() - 1;
        frames.insert(frames.end(), here.begin(), here.end());
    }
    return frames;
}

} // namespace vandro::debug
