// The CPU on hand-assembled ARM code placed straight into guest RAM.
#include "vandro/sim/cpu.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/virtual_clock.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace vandro::sim;

namespace {

constexpr uint32_t kCode = 0x10000000;

// Doubles r0 on every call; call 2 halts the CPU.
class Doubler : public SupervisorCalls {
  public:
    Cpu* cpu = nullptr;
    std::vector<uint32_t> numbers, arguments;
    void supervisorCall(uint32_t number) override {
        numbers.push_back(number);
        arguments.push_back(cpu->reg(0));
        cpu->setReg(0, cpu->reg(0) * 2);
        if (number == 2)
            cpu->halt();
    }
};

class CpuTest : public ::testing::Test {
  protected:
    CpuTest() : clock_(400'000'000), cpu_(memory_, clock_, calls_, true) {
        calls_.cpu = &cpu_;
        memory_.setCodeWriteObserver([this](uint32_t a, uint32_t n) { cpu_.invalidate(a, n); });
    }
    void place(std::initializer_list<uint32_t> words, uint32_t at = kCode) {
        for (uint32_t w : words) {
            memory_.write32(at, w);
            at += 4;
        }
    }
    void startAt(uint32_t pc) { cpu_.load(CpuContext::startingAt(pc, 0x10100000, 0, 0)); }

    GuestMemory memory_;
    VirtualClock clock_;
    Doubler calls_;
    Cpu cpu_;
};

} // namespace

TEST_F(CpuTest, SupervisorCallsSeeAndSetRegistersThenCodeGoesOn) {
    place({
        0xE3A00005, // mov r0, #5
        0xEF000001, // svc #1
        0xE2800001, // add r0, r0, #1
        0xEF000002, // svc #2   (halts)
        0xEAFFFFFE, // b .
    });
    startAt(kCode);
    EXPECT_EQ(cpu_.run(1000), Cpu::Stop::Halted);
    EXPECT_EQ(calls_.numbers, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(calls_.arguments, (std::vector<uint32_t>{5, 11}));
    EXPECT_EQ(cpu_.reg(0), 22u);
    EXPECT_EQ(cpu_.reg(15), kCode + 16) << "the pc rests after the halting call";
}

TEST_F(CpuTest, TheBudgetBoundsARunAndTimeCountsInstructions) {
    place({0xEAFFFFFE}); // b .
    startAt(kCode);
    EXPECT_EQ(cpu_.run(10'000), Cpu::Stop::Budget);
    EXPECT_GE(clock_.instructions(), 10'000u);
    EXPECT_LT(clock_.instructions(), 10'100u);
    EXPECT_EQ(clock_.cycles(), clock_.instructions());
}

TEST_F(CpuTest, FaultsNameTheInstructionAndTheAddress) {
    struct Case {
        const char* what;
        uint32_t instruction;
        CpuFault::Kind kind;
        uint32_t address;
        bool write;
    } cases[] = {
        {"load from null", 0xE5910000 /* ldr r0,[r1] */, CpuFault::Kind::BadAccess, 0x40, false},
        {"store past RAM", 0xE5812000 /* str r2,[r1] */, CpuFault::Kind::BadAccess, 0x14000000,
         true},
        {"load running off the end of RAM", 0xE1D100B0 /* ldrh r0,[r1] */,
         CpuFault::Kind::BadAccess, 0x13FFFFFF, false},
        {"undefined", 0xE7F000F0, CpuFault::Kind::Undefined, 0, false},
    };
    // RAM reached directly at a host offset, or through the page table alone.
    for (const bool direct : {true, false}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (direct ? "" : ", page table only");
            GuestMemory memory(direct);
            VirtualClock clock(400'000'000);
            Doubler calls;
            Cpu cpu(memory, clock, calls, true);
            calls.cpu = &cpu;
            const uint32_t words[] = {0xE1A00000 /* nop */, c.instruction, 0xEAFFFFFE};
            memory.write(kCode, words, sizeof words);
            CpuContext start = CpuContext::startingAt(kCode, 0x10100000, 0, 0);
            start.regs[1] = c.address;
            cpu.load(start);
            EXPECT_EQ(cpu.run(1000), Cpu::Stop::Fault) << what;
            ASSERT_TRUE(cpu.fault()) << what;
            EXPECT_EQ(cpu.fault()->kind, c.kind) << what;
            EXPECT_EQ(cpu.fault()->pc, kCode + 4) << what;
            if (c.kind == CpuFault::Kind::BadAccess) {
                EXPECT_EQ(cpu.fault()->address, c.address) << what;
                EXPECT_EQ(cpu.fault()->write, c.write) << what;
            }
            EXPECT_NE(cpu.fault()->summary(memory).find("0x10000004"), std::string::npos);
        }
    }
}

TEST(CpuMemory, AccessesAcrossAPageBoundaryWithinRamWork) {
    const uint32_t edge = kCode + 0x2000 - 1; // the last byte of a page
    const uint32_t words[] = {
        0xE1D100B0, // ldrh r0, [r1]
        0xE1C120B0, // strh r2, [r1]
        0xEF000002, // svc #2
    };
    for (const bool direct : {true, false}) {
        GuestMemory memory(direct);
        VirtualClock clock(400'000'000);
        Doubler calls;
        Cpu cpu(memory, clock, calls, true);
        calls.cpu = &cpu;
        memory.write(kCode, words, sizeof words);
        memory.write16(edge, 0xBEEF);
        CpuContext start = CpuContext::startingAt(kCode, 0x10100000, 0, 0);
        start.regs[1] = edge;
        start.regs[2] = 0x1234;
        cpu.load(start);
        ASSERT_EQ(cpu.run(1000), Cpu::Stop::Halted) << (direct ? "direct" : "page table only");
        EXPECT_EQ(calls.arguments.back(), 0xBEEFu) << (direct ? "direct" : "page table only");
        EXPECT_EQ(memory.read16(edge), 0x1234u) << (direct ? "direct" : "page table only");
    }
}

// A guard page and a watched page, set after the code that reaches them was
// translated: direct accesses there fault on the host and take the slow path,
// where a watched access stops the CPU before its instruction.
TEST(CpuMemory, GuardPagesFaultAndWatchedAccessesStopBeforeTheirInstruction) {
    constexpr uint32_t kPage = kCode + 0x3000;
    const uint32_t words[] = {
        0xE5910000, // ldr r0, [r1]
        0xE5812000, // str r2, [r1]
        0xEF000002, // svc #2
    };
    for (const bool direct : {true, false}) {
        const std::string mode = direct ? "direct" : "page table only";
        GuestMemory memory(direct);
        VirtualClock clock(400'000'000);
        Doubler calls;
        Cpu cpu(memory, clock, calls, true);
        calls.cpu = &cpu;
        memory.write(kCode, words, sizeof words);
        const auto start = [&](uint32_t value) {
            CpuContext context = CpuContext::startingAt(kCode, 0x10100000, 0, 0);
            context.regs[1] = kPage;
            context.regs[2] = value;
            cpu.load(context);
        };
        std::vector<std::pair<uint32_t, bool>> asked;
        bool stopWrites = true, stopReads = false;
        memory.setWatchFilter([&](uint32_t address, uint32_t size, bool write) {
            asked.emplace_back(address, write);
            EXPECT_EQ(size, 4u);
            return write ? stopWrites : stopReads;
        });
        start(1);
        ASSERT_EQ(cpu.run(1000), Cpu::Stop::Halted) << mode;
        EXPECT_TRUE(asked.empty()) << mode << ": no page watched yet";

        memory.watchPage(kPage, true);
        start(2);
        ASSERT_EQ(cpu.run(1000), Cpu::Stop::Watch) << mode;
        EXPECT_EQ(cpu.reg(15), kCode + 4) << mode << ": on the store, not past it";
        EXPECT_EQ(cpu.reg(0), 1u) << mode << ": the load before it ran";
        EXPECT_EQ(memory.read32(kPage), 1u) << mode << ": the store has not run";
        ASSERT_TRUE(cpu.watchHit()) << mode;
        EXPECT_EQ(cpu.watchHit()->address, kPage) << mode;
        EXPECT_TRUE(cpu.watchHit()->write) << mode;
        ASSERT_FALSE(asked.empty()) << mode;
        EXPECT_EQ(asked.back(), std::make_pair(kPage, true)) << mode;
        // Let through, the store runs once and the code goes on.
        stopWrites = false;
        ASSERT_EQ(cpu.run(1000), Cpu::Stop::Halted) << mode;
        EXPECT_EQ(memory.read32(kPage), 2u) << mode;
        EXPECT_EQ(calls.numbers.size(), 2u) << mode;
        EXPECT_EQ(calls.arguments.back(), 1u) << mode << ": the watched page reads as ever";

        // Reads watched too: the load stops before it loads.
        memory.watchPage(kPage, true, true);
        stopReads = true;
        start(7);
        ASSERT_EQ(cpu.run(1000), Cpu::Stop::Watch) << mode;
        EXPECT_EQ(cpu.reg(15), kCode) << mode;
        EXPECT_EQ(cpu.reg(0), 0u) << mode;
        EXPECT_FALSE(cpu.watchHit()->write) << mode;
        stopReads = false;
        ASSERT_EQ(cpu.run(1000), Cpu::Stop::Halted) << mode;
        EXPECT_EQ(calls.arguments.back(), 2u) << mode;
        EXPECT_EQ(memory.read32(kPage), 7u) << mode;

        memory.watchPage(kPage, false);
        asked.clear();
        start(3);
        ASSERT_EQ(cpu.run(1000), Cpu::Stop::Halted) << mode;
        EXPECT_EQ(calls.numbers.size(), 4u) << mode;
        EXPECT_TRUE(asked.empty()) << mode;
        EXPECT_EQ(memory.read32(kPage), 3u) << mode;
        memory.setWatchFilter(nullptr);

        memory.unmapForCpu(kPage, 0x1000);
        memory.write32(kPage, 5); // the firmware still reaches the guard
        start(4);
        ASSERT_EQ(cpu.run(1000), Cpu::Stop::Fault) << mode;
        ASSERT_TRUE(cpu.fault()) << mode;
        EXPECT_EQ(cpu.fault()->kind, CpuFault::Kind::BadAccess) << mode;
        EXPECT_EQ(cpu.fault()->address, kPage) << mode;
        EXPECT_FALSE(cpu.fault()->write) << mode;
        EXPECT_EQ(cpu.fault()->pc, kCode) << mode;
        EXPECT_EQ(memory.read32(kPage), 5u) << mode;
    }
}

TEST_F(CpuTest, HostWritesToTranslatedCodeAreSeen) {
    place({0xE3A00007, 0xEF000002}); // mov r0, #7 ; svc #2
    startAt(kCode);
    ASSERT_EQ(cpu_.run(1000), Cpu::Stop::Halted);
    EXPECT_EQ(calls_.arguments.back(), 7u);
    memory_.write32(kCode, 0xE3A00009); // mov r0, #9, as a file read would land it
    startAt(kCode);
    ASSERT_EQ(cpu_.run(1000), Cpu::Stop::Halted);
    EXPECT_EQ(calls_.arguments.back(), 9u);
}

TEST_F(CpuTest, ContextsSwitchBetweenArmAndThumb) {
    place({0x2007, 0xDF02}, kCode + 0x100); // movs r0, #7 ; svc #2 (Thumb, two per word)
    memory_.write16(kCode + 0x100, 0x2007);
    memory_.write16(kCode + 0x102, 0xDF02);
    startAt(kCode + 0x101);
    ASSERT_EQ(cpu_.run(1000), Cpu::Stop::Halted);
    EXPECT_EQ(calls_.arguments.back(), 7u);
    EXPECT_TRUE(cpu_.cpsr() & CpuContext::kThumbBit);
    CpuContext saved;
    cpu_.save(saved);
    EXPECT_EQ(saved.regs[0], 14u);
}

// Block counts, for coverage: each instruction's count is the sum of the
// counts of the blocks that hold it. A block that a conditional instruction
// starts is conditional as a whole; it counts the runs its condition passed,
// its neighbours their own, and the run takes the same instructions as
// without counts.
TEST_F(CpuTest, BlockCountsGiveEachInstructionItsRuns) {
    place({
        0xE3A00000, // mov r0, #0
        0xE3A01005, // mov r1, #5
        0xE3510003, // loop: cmp r1, #3
        0xA2800001, // addge r0, r0, #1    (r1 = 5, 4, 3)
        0xB2800010, // addlt r0, r0, #16   (r1 = 2, 1)
        0xE2511001, // subs r1, r1, #1
        0x1AFFFFFA, // bne loop
        0xEF000002, // svc #2   (halts)
    });
    ASSERT_TRUE(cpu_.countBlocks());
    startAt(kCode);
    ASSERT_EQ(cpu_.run(1000), Cpu::Stop::Halted);
    EXPECT_EQ(cpu_.reg(0), 2u * (3 + 2 * 16)) << "the svc doubles r0";
    const uint64_t counted = clock_.instructions();

    const auto runsOf = [&](uint32_t address) {
        uint64_t runs = 0;
        for (const BlockCount& b : cpu_.blockCounts())
            if (address >= b.start && address <= b.last)
                runs += b.count;
        return runs;
    };
    const struct {
        uint32_t offset;
        uint64_t runs;
    } expected[] = {{0x00, 1}, {0x04, 1}, {0x08, 5}, {0x0C, 3}, {0x10, 2}, {0x14, 5}, {0x1C, 1}};
    for (const auto& e : expected)
        EXPECT_EQ(runsOf(kCode + e.offset), e.runs) << "at +" << e.offset;

    cpu_.zeroBlockCounts();
    EXPECT_TRUE(cpu_.blockCounts().empty());

    // The same program without counts takes as many instructions.
    GuestMemory memory;
    VirtualClock clock(400'000'000);
    Doubler calls;
    Cpu plain(memory, clock, calls, true);
    calls.cpu = &plain;
    for (uint32_t at = kCode; at < kCode + 32; at += 4)
        memory.write32(at, memory_.read32(at));
    plain.load(CpuContext::startingAt(kCode, 0x10100000, 0, 0));
    ASSERT_EQ(plain.run(1000), Cpu::Stop::Halted);
    EXPECT_EQ(clock.instructions(), counted);
}
