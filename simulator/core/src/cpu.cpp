/*
 * Runs guest ARMv5TE code on a dynarmic JIT in slices measured in virtual cycles. Cpu owns an Impl
 * that is both the JIT's callback object and the source of its configuration: guest RAM is reached
 * through the memory's page table and fastmem base, so the load and store callbacks see only bad,
 * straddling, guard and watched accesses. Faults, watch hits and service requests each halt the
 * JIT with a reason, and finish turns those reasons and the recorded fault or watch hit into one
 * Stop. attach must come before run or step, since both read the attached clock.
 */
#include "vandro/sim/cpu.h"

#include "block_counter.h"

#include "vandro/sim/guest_memory.h"
#include "vandro/sim/virtual_clock.h"

#include <dynarmic/interface/A32/a32.h>
#include <dynarmic/interface/A32/config.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vandro::sim {

namespace A32 = Dynarmic::A32;
using Dynarmic::HaltReason;

namespace {

// Service halts and fault halts (faults and watch hits alike) use separate reasons, so finish can
// tell them apart and clear each on its own.
constexpr HaltReason kServiceHalt = HaltReason::UserDefined1;
constexpr HaltReason kFaultHalt = HaltReason::MemoryAbort;

// The final return covers a value outside the enumeration.
const char* describeKind(CpuFault::Kind kind) {
    switch (kind) {
    case CpuFault::Kind::BadAccess:
        return "memory access outside guest RAM";
    case CpuFault::Kind::BadFetch:
        return "instruction fetch outside guest RAM";
    case CpuFault::Kind::Undefined:
        return "undefined instruction";
    case CpuFault::Kind::Unpredictable:
        return "unpredictable instruction";
    case CpuFault::Kind::Breakpoint:
        return "breakpoint instruction";
    }
    return "fault";
}

} // namespace

// Bit 0 of the entry selects the instruction set, as for a BX target: entry 0x8001 starts in Thumb
// at pc 0x8000, an even entry in ARM; the context always starts in user mode.
CpuContext CpuContext::startingAt(uint32_t entry, uint32_t sp, uint32_t lr, uint32_t r0) {
    CpuContext context;
    context.regs[0] = r0;
    context.regs[13] = sp;
    context.regs[14] = lr;
    context.regs[15] = entry & ~1u;
    context.cpsr = kUserMode | ((entry & 1u) ? kThumbBit : 0u);
    return context;
}

const char* CpuFault::kindText() const {
    return describeKind(kind);
}

// Builds one line: kind and pc, for a bad access also its direction and address, and, when the pc
// lies in guest RAM, the instruction there as 4 hex digits for Thumb or 8 for ARM.
std::string CpuFault::summary(const GuestMemory& memory) const {
    const bool thumb = (context.cpsr & CpuContext::kThumbBit) != 0;
    char text[192];
    int n = std::snprintf(text, sizeof text, "guest fault: %s at pc 0x%08x", kindText(), pc);
    if (kind == Kind::BadAccess)
        n += std::snprintf(text + n, sizeof text - n, " (%s of 0x%08x)", write ? "write" : "read",
                           address);
    if (memory.contains(pc, thumb ? 2 : 4)) {
        const uint32_t word = thumb ? memory.read16(pc) : memory.read32(pc);
        std::snprintf(text + n, sizeof text - n, ", instruction %0*x (%s)", thumb ? 4 : 8, word,
                      thumb ? "Thumb" : "ARM");
    }
    return text;
}

// Lays out the sixteen registers four to a line in fixed-width cells, then cpsr on a line of its
// own.
std::string CpuFault::registers() const {
    static const char* names[16] = {"r0", "r1", "r2",  "r3",  "r4",  "r5", "r6", "r7",
                                    "r8", "r9", "r10", "r11", "r12", "sp", "lr", "pc"};
    std::string out;
    char cell[32];
    for (unsigned i = 0; i < 16; ++i) {
        std::snprintf(cell, sizeof cell, "%4s=%08x%s", names[i], context.regs[i],
                      i % 4 == 3 ? "\n" : "  ");
        out += cell;
    }
    std::snprintf(cell, sizeof cell, "cpsr=%08x\n", context.cpsr);
    return out + cell;
}

// Members initialise in declaration order, and config reads memory and counter, so both must stay
// declared before jit.
struct Cpu::Impl final : A32::UserCallbacks {
    Impl(Cpu& owner, GuestMemory& memory, bool precise)
        : owner(owner), memory(memory), precise(precise),
          counter(std::make_shared<BlockCounter>()), jit(config(precise)) {}

    A32::UserConfig config(bool precise) {
        A32::UserConfig c;
        c.callbacks = this;
        c.arch_version = A32::ArchVersion::v5TE;
        c.page_table = reinterpret_cast<decltype(c.page_table)>(memory.pageTable());
        c.fastmem_pointer = memory.addressSpace();
        // With the check, a fault or watch hit halts the JIT right after the access, leaving the
        // pc on its instruction; without it the block runs on before the halt is seen.
        c.check_halt_on_memory_access = precise;
        // Accesses that straddle two pages come through the callbacks below,
        // so one that runs off the end of RAM is a fault like any other.
        c.detect_misaligned_access_via_page_table = 16 | 32 | 64;
        c.only_detect_misalignment_via_page_table_on_page_boundary = true;
        c.define_unpredictable_behaviour = true;
        // Coprocessor 7 goes to the block counter, whose two-word transfers compile to direct
        // reads and writes of its counter words.
        c.coprocessors[BlockCounter::kNumber] = counter;
        return c;
    }

    // A fetch whose four bytes are not all in guest RAM yields no word; each word that is fetched
    // is first noted with the memory.
    std::optional<std::uint32_t> MemoryReadCode(A32::VAddr address) override {
        if (!memory.contains(address, 4))
            return std::nullopt;
        memory.noteCodeFetch(address);
        return memory.read32(address);
    }

    // Reads the ARM condition field, the top four bits of the instruction, so the counter can
    // follow the JIT's block boundaries; Thumb code and a pc outside RAM count as always executed.
    void PreCodeTranslationHook(bool thumb, A32::VAddr pc, A32::IREmitter& ir) override {
        if (!counter->on())
            return;
        const unsigned condition = !thumb && memory.contains(pc, 4) ? memory.read32(pc) >> 28
                                                                   : BlockCounter::kAlways;
        counter->translating(pc, condition, ir);
    }

    // The page table covers all of guest RAM but its guard and the pages a
    // debugger watches (and in the reserved address space these pages fault
    // too), so these see only bad addresses, accesses that straddle two pages,
    // the guard and watched pages.
    std::uint8_t MemoryRead8(A32::VAddr a) override { return load<std::uint8_t>(a); }
    std::uint16_t MemoryRead16(A32::VAddr a) override { return load<std::uint16_t>(a); }
    std::uint32_t MemoryRead32(A32::VAddr a) override { return load<std::uint32_t>(a); }
    std::uint64_t MemoryRead64(A32::VAddr a) override { return load<std::uint64_t>(a); }
    void MemoryWrite8(A32::VAddr a, std::uint8_t v) override { store(a, v); }
    void MemoryWrite16(A32::VAddr a, std::uint16_t v) override { store(a, v); }
    void MemoryWrite32(A32::VAddr a, std::uint32_t v) override { store(a, v); }
    void MemoryWrite64(A32::VAddr a, std::uint64_t v) override { store(a, v); }

    // A bad address records a fault and the load yields 0; a watched access that stops yields 0 as
    // well, since its instruction runs again on resume.
    template <typename T> T load(uint32_t address) {
        T value{};
        if (!memory.cpuReaches(address, sizeof(T)))
            badAccess(address, false);
        else if (!watchStops(address, sizeof(T), false))
            std::memcpy(&value, memory.at(address, sizeof(T)), sizeof(T));
        return value;
    }

    // As a store from translated code: translations of the bytes stay until
    // the guest invalidates them.
    template <typename T> void store(uint32_t address, T value) {
        // A bad or stopping store leaves memory unchanged.
        if (!memory.cpuReaches(address, sizeof(T))) {
            badAccess(address, true);
            return;
        }
        if (watchStops(address, sizeof(T), true))
            return;
        std::memcpy(memory.at(address, sizeof(T)), &value, sizeof(T));
    }

    // An access the watch filter wants to see stops the CPU before its
    // instruction, as a data abort does: the JIT leaves its block right
    // after the access with the pc on that instruction (which needs the
    // check after each access of precise faults; without it the access is
    // made and the run goes on). The instruction runs again when the CPU
    // resumes; a store it made before this access writes the same bytes.
    bool watchStops(uint32_t address, uint32_t size, bool write) {
        // Only with precise faults, and only the first watch hit of a slice is kept: once one is
        // recorded, later accesses in the same slice go through until the halt takes effect.
        if (!precise || owner.watchHit_ || !memory.watched(address, size) ||
            !memory.watchStops(address, size, write))
            return false;
        owner.watchHit_ = WatchHit{address, size, write};
        jit.HaltExecution(kFaultHalt);
        return true;
    }

    // The callback does not know the faulting pc; finish fills it in from the saved registers.
    uint32_t badAccess(uint32_t address, bool write) {
        CpuFault fault;
        fault.address = address;
        fault.write = write;
        stop(fault);
        return 0;
    }

    // An instruction the JIT cannot translate is reported as undefined at its pc.
    void InterpreterFallback(A32::VAddr pc, size_t) override {
        raise(pc, CpuFault::Kind::Undefined);
    }

    // Host time spent inside services is charged to inServices; run and step charge the whole JIT
    // run, services included, to inRuns.
    void CallSVC(std::uint32_t number) override {
        const uint64_t start = hostCycles();
        calls->supervisorCall(number);
        owner.hostTime_.inServices += hostCycles() - start;
    }

    void ExceptionRaised(A32::VAddr pc, A32::Exception exception) override {
        switch (exception) {
        case A32::Exception::UndefinedInstruction:
        case A32::Exception::DecodeError:
            return raise(pc, CpuFault::Kind::Undefined);
        case A32::Exception::UnpredictableInstruction:
            return raise(pc, CpuFault::Kind::Unpredictable);
        case A32::Exception::NoExecuteFault:
            return raise(pc, CpuFault::Kind::BadFetch);
        case A32::Exception::Breakpoint:
            return raise(pc, CpuFault::Kind::Breakpoint);
        default:
            return; // hints: nothing to do on this core
        }
    }

    void raise(uint32_t pc, CpuFault::Kind kind) {
        CpuFault fault;
        fault.kind = kind;
        fault.pc = pc;
        stop(fault);
    }

    // The first fault of a slice is the one reported; later ones are echoes of it.
    void stop(const CpuFault& fault) {
        if (!owner.fault_)
            owner.fault_ = fault;
        jit.HaltExecution(kFaultHalt);
    }

    // Each guest instruction the JIT reports advances both cycles and instructions by one; the
    // remaining ticks tell the JIT when the slice ends, and become 0 once the clock has reached or
    // passed sliceEnd.
    void AddTicks(std::uint64_t ticks) override { clock->executed(ticks); }
    std::uint64_t GetTicksRemaining() override {
        return sliceEnd > clock->cycles() ? sliceEnd - clock->cycles() : 0;
    }

    Cpu& owner;
    GuestMemory& memory;
    bool precise;
    VirtualClock* clock = nullptr;
    SupervisorCalls* calls = nullptr;
    std::shared_ptr<BlockCounter> counter;
    A32::Jit jit;
    uint64_t sliceEnd = 0;
};

// Builds the JIT through the other constructor, then attaches the clock and the service handler.
Cpu::Cpu(GuestMemory& memory, VirtualClock& clock, SupervisorCalls& calls, bool preciseFaults)
    : Cpu(memory, preciseFaults) {
    attach(clock, calls);
}

Cpu::Cpu(GuestMemory& memory, bool preciseFaults)
    : impl_(std::make_unique<Impl>(*this, memory, preciseFaults)) {}

// Besides pointing the CPU at a clock and service handler, clears any halt reason and fault left
// over, so the next run or step starts unhalted.
void Cpu::attach(VirtualClock& clock, SupervisorCalls& calls) {
    impl_->clock = &clock;
    impl_->calls = &calls;
    impl_->jit.ClearHalt(kFaultHalt | kServiceHalt);
    fault_.reset();
}

Cpu::~Cpu() = default;

// A CPU stopped on a fault stays stopped until attach clears it. The slice ends budget cycles from
// now: a budget of 1000 at cycle 5000 sets sliceEnd to 6000.
Cpu::Stop Cpu::run(uint64_t budget) {
    if (fault_)
        return Stop::Fault;
    watchHit_.reset();
    impl_->sliceEnd = impl_->clock->cycles() + budget;
    const uint64_t start = hostCycles();
    const Dynarmic::HaltReason reason = impl_->jit.Run();
    hostTime_.inRuns += hostCycles() - start;
    return finish(reason);
}

// Same as run with a budget of one cycle, but the JIT executes a single instruction.
Cpu::Stop Cpu::step() {
    if (fault_)
        return Stop::Fault;
    watchHit_.reset();
    impl_->sliceEnd = impl_->clock->cycles() + 1;
    const uint64_t start = hostCycles();
    const Dynarmic::HaltReason reason = impl_->jit.Step();
    hostTime_.inRuns += hostCycles() - start;
    return finish(reason);
}

// Decides in order: a watch hit without a fault, which clears both halt reasons so the instruction
// can resume; then a fault, with its registers saved; then a service halt; otherwise the budget
// ran out.
Cpu::Stop Cpu::finish(Dynarmic::HaltReason reason) {
    if (watchHit_ && !fault_) {
        impl_->jit.ClearHalt(kFaultHalt);
        if (Dynarmic::Has(reason, kServiceHalt))
            impl_->jit.ClearHalt(kServiceHalt);
        return Stop::Watch;
    }
    if (fault_) {
        auto& f = *fault_;
        save(f.context);
        // A data fault leaves the pc on the faulting instruction.
        if (f.kind == CpuFault::Kind::BadAccess)
            f.pc = f.context.regs[15];
        impl_->jit.ClearHalt(kFaultHalt);
        return Stop::Fault;
    }
    if (Dynarmic::Has(reason, kServiceHalt)) {
        impl_->jit.ClearHalt(kServiceHalt);
        return Stop::Halted;
    }
    return Stop::Budget;
}

// The JIT stops at its next halt check, and finish reports this as Halted.
void Cpu::halt() {
    impl_->jit.HaltExecution(kServiceHalt);
}

// n indexes the JIT's sixteen core registers directly, so it must be 0 to 15.
uint32_t Cpu::reg(unsigned n) const {
    return impl_->jit.Regs()[n];
}
void Cpu::setReg(unsigned n, uint32_t value) {
    impl_->jit.Regs()[n] = value;
}
uint32_t Cpu::cpsr() const {
    return impl_->jit.Cpsr();
}

// save and load move all the state a CpuContext holds: core and extension registers, cpsr and
// fpscr.
void Cpu::save(CpuContext& context) const {
    context.regs = impl_->jit.Regs();
    context.extRegs = impl_->jit.ExtRegs();
    context.cpsr = impl_->jit.Cpsr();
    context.fpscr = impl_->jit.Fpscr();
}

void Cpu::load(const CpuContext& context) {
    impl_->jit.Regs() = context.regs;
    impl_->jit.ExtRegs() = context.extRegs;
    impl_->jit.SetCpsr(context.cpsr);
    impl_->jit.SetFpscr(context.fpscr);
}

// Starting to count clears the translation cache, so blocks translated earlier are translated
// again with counting code; false when this build cannot count.
bool Cpu::countBlocks() {
    if (impl_->counter->on())
        return true;
    if (!impl_->counter->start())
        return false;
    impl_->jit.ClearCache();
    return true;
}

std::vector<BlockCount> Cpu::blockCounts() const {
    return impl_->counter->counts();
}

void Cpu::zeroBlockCounts() {
    impl_->counter->zero();
}

void Cpu::invalidate(uint32_t address, uint32_t size) {
    impl_->jit.InvalidateCacheRange(address, size);
}

// Merges consecutive words into one range: changed words 0x100, 0x104, 0x108 and 0x200 give 12
// bytes at 0x100 and 4 bytes at 0x200.
void Cpu::dropChangedCode() {
    std::vector<uint32_t> changed = impl_->memory.takeChangedCode();
    std::sort(changed.begin(), changed.end());
    // Neighbouring words as one range.
    for (size_t i = 0; i < changed.size();) {
        size_t j = i + 1;
        while (j < changed.size() && changed[j] == changed[j - 1] + 4)
            ++j;
        impl_->jit.InvalidateCacheRange(changed[i], (changed[j - 1] - changed[i]) + 4);
        i = j;
    }
}

} // namespace vandro::sim
