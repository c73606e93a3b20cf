#include "vandro/debug/backtrace.h"

#include "vandro/sim/cpu.h"
#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"

#include <cstdio>

namespace vandro::debug {

namespace {

bool inFirmware(uint32_t pc) {
    return pc >= sim::layout::kFirmwareText && pc < sim::layout::kTextBuffer;
}

} // namespace

std::string Frame::functionName() const {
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
    Registers regs = context.regs;
    regs[15] &= ~1u;
    bool isReturn = pcIsReturn;
    while (pcs.size() < limit && memory_.contains(regs[15], 4) && !inFirmware(regs[15])) {
        pcs.push_back(regs[15] | (isReturn ? 1u : 0u)); // bit 0: a return address
        Registers callee = regs;
        callee[15] = isReturn ? regs[15] - 1 : regs[15];
        Registers caller;
        if (symbols_ && symbols_->unwind(memory_, callee, caller)) {
            caller[15] &= ~1u;
            if (caller[15] == regs[15] && caller[13] == regs[13])
                break;
        } else if (pcs.size() == 1 && (regs[14] & ~1u) != regs[15]) {
            caller = regs; // a leaf, or no rules at all: the link register
            caller[15] = regs[14] & ~1u;
        } else {
            break;
        }
        regs = caller;
        isReturn = true;
    }
    return pcs;
}

std::vector<Frame> Unwinder::backtrace(const sim::CpuContext& context, bool pcIsReturn,
                                       size_t limit) const {
    std::vector<Frame> frames;
    for (uint32_t pc : addresses(context, pcIsReturn, limit)) {
        if (!frames.empty() && frames.back().pc == (pc & ~1u) && frames.size() > 1) {
            ++frames.back().repeats;
            continue;
        }
        frames.push_back(symbolise(pc & ~1u, (pc & 1u) != 0));
    }
    return frames;
}

} // namespace vandro::debug
