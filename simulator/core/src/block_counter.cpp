#include "block_counter.h"

#if VANDRO_BLOCK_COUNTS
#include <dynarmic/frontend/A32/a32_ir_emitter.h>
#endif

namespace vandro::sim {

namespace A32 = Dynarmic::A32;

namespace {
// The transfer that marks a counter: MRRC2/MCRR2 with opcode 15 and c15,
// which no ARMv5TE code can encode.
constexpr bool kTwo = true;
constexpr unsigned kOpcode = 15;
constexpr A32::CoprocReg kRegister = A32::CoprocReg::C15;
} // namespace

bool BlockCounter::start() {
#if VANDRO_BLOCK_COUNTS
    on_ = true;
#endif
    return on_;
}

// An ARM instruction with a condition other than "always" that starts a
// block makes the whole block conditional: the JIT tests the condition
// before any of the block's code, and starts a block anew at a conditional
// instruction that comes after code of its own (which counting code is).
// Such a block's counter goes in with its next instruction translated, which
// is in the block, or whose own block it ends; a block of one conditional
// instruction that ends it (a branch) goes uncounted, the instructions
// before it having counted the same line. The block's extent follows the
// JIT's rules: the instructions of its condition, then unconditional ones,
// up to a conditional instruction, which starts the next block.
void BlockCounter::translating(uint32_t pc, unsigned condition, A32::IREmitter& ir) {
#if VANDRO_BLOCK_COUNTS
    if (!on_)
        return;
    const bool conditional = condition < kAlways;
    if (ir.block.empty()) {
        blocks_.push_back({pc, pc, counters_.size()});
        counters_.push_back({0, 0});
        condition_ = conditional ? condition : kAlways;
        pending_ = conditional;
        if (!pending_)
            count(ir);
        return;
    }
    const bool inBlock = !conditional || condition == condition_;
    if (conditional && condition != condition_)
        condition_ = kAlways + 1; // no conditional instruction joins the block from now on
    else if (!conditional && condition_ < kAlways)
        condition_ = kAlways + 1; // its unconditional tail
    if (inBlock && !blocks_.empty())
        blocks_.back().last = pc;
    if (pending_) {
        pending_ = false;
        count(ir);
    }
#else
    (void)pc;
    (void)condition;
    (void)ir;
#endif
}

void BlockCounter::count(A32::IREmitter& ir) {
#if VANDRO_BLOCK_COUNTS
    const Dynarmic::IR::U64 count = ir.CoprocGetTwoWords(kNumber, kTwo, kOpcode, kRegister);
    const Dynarmic::IR::U64 more{ir.Add(count, ir.Imm64(1))};
    ir.CoprocSendTwoWords(kNumber, kTwo, kOpcode, kRegister, ir.LeastSignificantWord(more),
                          ir.MostSignificantWord(more).result);
#else
    (void)ir;
#endif
}

BlockCounter::CallbackOrAccessTwoWords BlockCounter::counterOf(bool two, unsigned opc,
                                                               A32::CoprocReg crm) {
    if (two != kTwo || opc != kOpcode || crm != kRegister || blocks_.empty())
        return {};
    std::array<uint32_t, 2>& words = counters_[blocks_.back().counter];
    return std::array<uint32_t*, 2>{&words[0], &words[1]};
}

std::vector<BlockCount> BlockCounter::counts() const {
    std::vector<BlockCount> out;
    for (const Block& b : blocks_) {
        const std::array<uint32_t, 2>& words = counters_[b.counter];
        const uint64_t count = (uint64_t{words[1]} << 32) | words[0];
        if (count != 0)
            out.push_back({b.start, b.last, count});
    }
    return out;
}

void BlockCounter::zero() {
    for (std::array<uint32_t, 2>& words : counters_)
        words = {0, 0};
}

} // namespace vandro::sim
