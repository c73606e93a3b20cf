#include "vandro/debug/prologue_unwind.h"

#include "vandro/sim/guest_memory.h"

#include <array>
#include <optional>

namespace vandro::debug {

namespace {

constexpr uint32_t kAlways = 0xE0000000;
constexpr unsigned kScanLimit = 64; // instructions: prologues are short

uint32_t rotatedImmediate(uint32_t instruction) {
    const uint32_t value = instruction & 0xFF;
    const uint32_t rotation = ((instruction >> 8) & 0xF) * 2;
    return rotation ? (value >> rotation) | (value << (32 - rotation)) : value;
}

unsigned bits(uint32_t list) {
    return static_cast<unsigned>(__builtin_popcount(list));
}

// The frame as a prologue leaves it: bytes below the entry's sp, and where
// each saved register lies relative to that sp.
struct FrameShape {
    uint32_t depth = 0;
    std::array<std::optional<uint32_t>, 16> saved{}; // bytes below the entry sp
    std::optional<uint32_t> fpDepth; // the frame pointer's distance below the entry sp
    bool lost = false;               // the stack moved by an amount not known
};

// Rebuilds the caller from the shape: the entry sp is this frame's sp plus its
// depth (or the frame pointer's value plus its depth), and the return address
// is the saved lr, or the lr itself when nothing saved it.
bool callerFrom(const FrameShape& shape, const Registers& callee, bool innermost,
                const sim::GuestMemory& memory, Registers& caller) {
    // The frame pointer, where the prologue set one, holds even when the body
    // moved sp by amounts the prologue does not show (alloca).
    uint32_t entrySp;
    if (shape.fpDepth)
        entrySp = callee[11] + *shape.fpDepth;
    else if (!shape.lost)
        entrySp = callee[13] + shape.depth;
    else
        return false;
    caller = callee;
    try {
        for (unsigned reg = 0; reg < 15; ++reg)
            if (shape.saved[reg])
                caller[reg] = memory.read32(entrySp - *shape.saved[reg]);
    } catch (const std::exception&) {
        return false;
    }
    if (!shape.saved[14] && !innermost)
        return false; // a caller's frame always saved its return address
    caller[13] = entrySp;
    caller[15] = caller[14];
    return true;
}

} // namespace

bool PrologueUnwinder::unwind(const Registers& callee, bool innermost, Registers& caller) const {
    const uint32_t pc = callee[15];
    const FunctionSymbol* f = symbols_.function(pc);
    if (!f)
        return false;
    if (f->thumb)
        return thumbPrologue(*f, callee, innermost, caller);
    if (innermost && armEpilogue(callee, caller))
        return true;
    return armPrologue(*f, callee, innermost, caller);
}

// An innermost frame stopped in its epilogue has given back part of its frame
// already: the rest of the epilogue, run on paper, finds the caller.
bool PrologueUnwinder::armEpilogue(const Registers& callee, Registers& caller) const {
    Registers regs = callee;
    try {
        for (unsigned i = 0; i < 4; ++i) {
            const uint32_t at = callee[15] + 4 * i;
            const uint32_t op = memory_.read32(at);
            if ((op & 0xFFFFF000) == (kAlways | 0x028DD000)) { // add sp, sp, #imm
                regs[13] += rotatedImmediate(op);
            } else if ((op & 0xFFFF0000) == (kAlways | 0x08BD0000) && (op & 0x8000)) {
                // pop {..., pc}
                uint32_t address = regs[13];
                for (unsigned reg = 0; reg < 16; ++reg)
                    if (op & (1u << reg)) {
                        regs[reg] = memory_.read32(address);
                        address += 4;
                    }
                regs[13] = address;
                caller = regs;
                return true;
            } else if (op == (kAlways | 0x049DF004)) { // ldr pc, [sp], #4
                regs[15] = memory_.read32(regs[13]);
                regs[13] += 4;
                caller = regs;
                return true;
            } else if (op == (kAlways | 0x012FFF1E) && i == 0) { // bx lr
                caller = regs;
                caller[15] = regs[14];
                return true;
            } else {
                return false;
            }
        }
    } catch (const std::exception&) {
    }
    return false;
}

bool PrologueUnwinder::armPrologue(const FunctionSymbol& f, const Registers& callee, bool innermost,
                                   Registers& caller) const {
    FrameShape shape;
    std::array<std::optional<uint32_t>, 16> constants{}; // registers loaded with known values
    std::optional<uint32_t> ipDepth;                     // ip = sp (an APCS frame)
    const uint32_t end = callee[15];
    try {
        for (uint32_t at = f.start; at < end && at < f.start + 4 * kScanLimit; at += 4) {
            const uint32_t op = memory_.read32(at);
            if ((op & 0xF0000000) != kAlways)
                continue; // conditional: not part of a prologue
            const uint32_t rd = (op >> 12) & 0xF;
            if ((op & 0xFFFF0000) == 0xE92D0000) { // push {list}
                const uint32_t list = op & 0xFFFF;
                shape.depth += 4 * bits(list);
                uint32_t slot = shape.depth;
                for (unsigned reg = 0; reg < 16; ++reg)
                    if (list & (1u << reg)) {
                        if (!shape.saved[reg])
                            shape.saved[reg] = slot;
                        slot -= 4;
                    }
            } else if ((op & 0xFFFF0FFF) == 0xE52D0004) { // str rd, [sp, #-4]!
                shape.depth += 4;
                if (!shape.saved[rd])
                    shape.saved[rd] = shape.depth;
            } else if ((op & 0xFFFFF000) == 0xE24DD000) { // sub sp, sp, #imm
                shape.depth += rotatedImmediate(op);
            } else if ((op & 0xFFFFFFF0) == 0xE04DD000) { // sub sp, sp, rm
                const auto amount = constants[op & 0xF];
                if (!amount)
                    shape.lost = true;
                else
                    shape.depth += *amount;
            } else if (op == 0xE1A0C00D) { // mov ip, sp
                ipDepth = shape.depth;
            } else if ((op & 0xFFFFF000) == 0xE24CB000 && ipDepth) { // sub fp, ip, #imm
                shape.fpDepth = *ipDepth + rotatedImmediate(op);
            } else if ((op & 0xFFFFF000) == 0xE28DB000) { // add fp, sp, #imm
                shape.fpDepth = shape.depth - rotatedImmediate(op);
            } else if (op == 0xE1A0B00D) { // mov fp, sp
                shape.fpDepth = shape.depth;
            } else if ((op & 0xFFFF0000) == 0xE59F0000) { // ldr rd, [pc, #imm]
                constants[rd] = memory_.read32(at + 8 + (op & 0xFFF));
            } else if ((op & 0xFFF00000) == 0xE3A00000) { // mov rd, #imm
                constants[rd] = rotatedImmediate(op);
            } else if ((op & 0x0E000000) == 0x0A000000 || (op & 0x0FFFFFF0) == 0x012FFF10 ||
                       (op & 0x0FFFFFF0) == 0x012FFF30 || rd == 15 ||
                       (op & 0x0E100000) == 0x08100000) {
                break; // a branch, a call, a load into pc, a load of many: the body
            } else if (rd == 13) {
                shape.lost = true; // sp changed some other way
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return callerFrom(shape, callee, innermost, memory_, caller);
}

// Thumb code saves with push {..., lr} and makes room with sub sp, #imm.
bool PrologueUnwinder::thumbPrologue(const FunctionSymbol& f, const Registers& callee,
                                     bool innermost, Registers& caller) const {
    FrameShape shape;
    const uint32_t end = callee[15];
    try {
        for (uint32_t at = f.start; at < end && at < f.start + 2 * kScanLimit; at += 2) {
            const uint16_t op = memory_.read16(at);
            if ((op & 0xFE00) == 0xB400) { // push {list[, lr]}
                const uint32_t list = (op & 0xFF) | ((op & 0x100) ? 0x4000u : 0u);
                shape.depth += 4 * bits(list);
                uint32_t slot = shape.depth;
                for (unsigned reg = 0; reg < 16; ++reg)
                    if (list & (1u << reg)) {
                        if (!shape.saved[reg])
                            shape.saved[reg] = slot;
                        slot -= 4;
                    }
            } else if ((op & 0xFF80) == 0xB080) { // sub sp, #imm
                shape.depth += (op & 0x7F) * 4;
            } else if ((op & 0xF000) == 0xD000 || (op & 0xF800) == 0xE000 ||
                       (op & 0xF800) == 0xF000 || (op & 0xFF00) == 0x4700 ||
                       (op & 0xFE00) == 0xBC00) {
                break; // branches, calls, returns: the body
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return callerFrom(shape, callee, innermost, memory_, caller);
}

} // namespace vandro::debug
