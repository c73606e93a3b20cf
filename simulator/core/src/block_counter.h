#pragma once

#include "vandro/sim/cpu.h"

#include <dynarmic/interface/A32/coprocessor.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace Dynarmic::A32 {
class IREmitter;
}

namespace vandro::sim {

// Counts the runs of each block the JIT translates, for coverage. The JIT
// has no hook at a block's entry, but it lets a coprocessor's register
// transfers compile to plain loads and stores of host words: each block
// starts with a transfer from this "coprocessor", an add and a transfer
// back, a handful of host instructions that bump the block's own counter.
// The guest's instruction count and timing stay as they were: the added IR
// is no guest instruction.
class BlockCounter final : public Dynarmic::A32::Coprocessor {
  public:
    // The coprocessor number the counters use; no ARMv5TE module addresses it.
    static constexpr size_t kNumber = 7;

    bool on() const { return on_; }
    // Counts from now on; false when this build cannot (see block_counter.cpp).
    bool start();

    // Before the JIT translates the instruction at `pc` into `ir`: the first
    // of a block gets the counting code, each one extends the block.
    // `condition`: an ARM instruction's condition field, kAlways for Thumb.
    static constexpr unsigned kAlways = 0xE;
    void translating(uint32_t pc, unsigned condition, Dynarmic::A32::IREmitter& ir);

    std::vector<BlockCount> counts() const;
    void zero();

    std::optional<Callback> CompileInternalOperation(bool, unsigned, Dynarmic::A32::CoprocReg,
                                                     Dynarmic::A32::CoprocReg,
                                                     Dynarmic::A32::CoprocReg, unsigned) override {
        return std::nullopt;
    }
    CallbackOrAccessOneWord CompileSendOneWord(bool, unsigned, Dynarmic::A32::CoprocReg,
                                               Dynarmic::A32::CoprocReg, unsigned) override {
        return {};
    }
    CallbackOrAccessOneWord CompileGetOneWord(bool, unsigned, Dynarmic::A32::CoprocReg,
                                              Dynarmic::A32::CoprocReg, unsigned) override {
        return {};
    }
    std::optional<Callback> CompileLoadWords(bool, bool, Dynarmic::A32::CoprocReg,
                                             std::optional<std::uint8_t>) override {
        return std::nullopt;
    }
    std::optional<Callback> CompileStoreWords(bool, bool, Dynarmic::A32::CoprocReg,
                                              std::optional<std::uint8_t>) override {
        return std::nullopt;
    }
    CallbackOrAccessTwoWords CompileSendTwoWords(bool two, unsigned opc,
                                                 Dynarmic::A32::CoprocReg crm) override {
        return counterOf(two, opc, crm);
    }
    CallbackOrAccessTwoWords CompileGetTwoWords(bool two, unsigned opc,
                                                Dynarmic::A32::CoprocReg crm) override {
        return counterOf(two, opc, crm);
    }

  private:
    struct Block {
        uint32_t start = 0;
        uint32_t last = 0;
        size_t counter = 0;
    };
    // The block just translated is the one compiled next; any other transfer
    // (a guest's own, should one ever address this number) is refused as
    // without the coprocessor.
    CallbackOrAccessTwoWords counterOf(bool two, unsigned opc, Dynarmic::A32::CoprocReg crm);
    void count(Dynarmic::A32::IREmitter& ir);

    bool on_ = false;
    bool pending_ = false; // the block's counter waits for its second instruction
    // The condition of the block being translated while its conditional
    // instructions go on; kAlways for an unconditional block; above it once
    // no conditional instruction can join.
    unsigned condition_ = kAlways;
    std::vector<Block> blocks_;
    // Low and high word of each block's count; a deque never moves them, and
    // the translated code holds their addresses.
    std::deque<std::array<uint32_t, 2>> counters_;
};

} // namespace vandro::sim
