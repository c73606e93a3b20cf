#include "vandro/sim/cpu.h"

#include "vandro/sim/guest_memory.h"
#include "vandro/sim/virtual_clock.h"

#include <dynarmic/interface/A32/a32.h>
#include <dynarmic/interface/A32/config.h>

#include <cstdio>

namespace vandro::sim {

namespace A32 = Dynarmic::A32;
using Dynarmic::HaltReason;

namespace {

constexpr HaltReason kServiceHalt = HaltReason::UserDefined1;
constexpr HaltReason kFaultHalt = HaltReason::MemoryAbort;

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

struct Cpu::Impl final : A32::UserCallbacks {
    Impl(Cpu& owner, GuestMemory& memory, VirtualClock& clock, SupervisorCalls& calls, bool precise)
        : owner(owner), memory(memory), clock(clock), calls(calls), jit(config(precise)) {}

    A32::UserConfig config(bool precise) {
        A32::UserConfig c;
        c.callbacks = this;
        c.arch_version = A32::ArchVersion::v5TE;
        c.page_table = reinterpret_cast<decltype(c.page_table)>(memory.pageTable());
        c.check_halt_on_memory_access = precise;
        c.define_unpredictable_behaviour = true;
        return c;
    }

    std::optional<std::uint32_t> MemoryReadCode(A32::VAddr address) override {
        if (!memory.contains(address, 4))
            return std::nullopt;
        memory.noteCodeFetch(address);
        return memory.read32(address);
    }

    // The page table covers all of guest RAM but its guard and the pages a
    // debugger watches, so these see only bad addresses and watched ones.
    std::uint8_t MemoryRead8(A32::VAddr a) override { return read<std::uint8_t>(a); }
    std::uint16_t MemoryRead16(A32::VAddr a) override { return read<std::uint16_t>(a); }
    std::uint32_t MemoryRead32(A32::VAddr a) override { return read<std::uint32_t>(a); }
    std::uint64_t MemoryRead64(A32::VAddr a) override { return read<std::uint64_t>(a); }
    void MemoryWrite8(A32::VAddr a, std::uint8_t v) override { write(a, v); }
    void MemoryWrite16(A32::VAddr a, std::uint16_t v) override { write(a, v); }
    void MemoryWrite32(A32::VAddr a, std::uint32_t v) override { write(a, v); }
    void MemoryWrite64(A32::VAddr a, std::uint64_t v) override { write(a, v); }

    template <typename T> T read(uint32_t address) {
        if (!memory.watched(address, sizeof(T)))
            return static_cast<T>(badAccess(address, false));
        T value;
        memory.read(address, &value, sizeof value);
        return value;
    }

    template <typename T> void write(uint32_t address, T value) {
        if (!memory.watched(address, sizeof(T))) {
            badAccess(address, true);
            return;
        }
        memory.write(address, &value, sizeof value);
        memory.noteWatchedWrite(address, sizeof value);
        jit.HaltExecution(kServiceHalt); // the debugger looks at once
    }

    uint32_t badAccess(uint32_t address, bool write) {
        CpuFault fault;
        fault.address = address;
        fault.write = write;
        stop(fault);
        return 0;
    }

    void InterpreterFallback(A32::VAddr pc, size_t) override {
        raise(pc, CpuFault::Kind::Undefined);
    }

    void CallSVC(std::uint32_t number) override { calls.supervisorCall(number); }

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

    void AddTicks(std::uint64_t ticks) override { clock.executed(ticks); }
    std::uint64_t GetTicksRemaining() override {
        return sliceEnd > clock.cycles() ? sliceEnd - clock.cycles() : 0;
    }

    Cpu& owner;
    GuestMemory& memory;
    VirtualClock& clock;
    SupervisorCalls& calls;
    A32::Jit jit;
    uint64_t sliceEnd = 0;
};

Cpu::Cpu(GuestMemory& memory, VirtualClock& clock, SupervisorCalls& calls, bool preciseFaults)
    : impl_(std::make_unique<Impl>(*this, memory, clock, calls, preciseFaults)) {}

Cpu::~Cpu() = default;

Cpu::Stop Cpu::run(uint64_t budget) {
    if (fault_)
        return Stop::Fault;
    impl_->sliceEnd = impl_->clock.cycles() + budget;
    return finish(impl_->jit.Run());
}

Cpu::Stop Cpu::step() {
    if (fault_)
        return Stop::Fault;
    impl_->sliceEnd = impl_->clock.cycles() + 1;
    return finish(impl_->jit.Step());
}

Cpu::Stop Cpu::finish(Dynarmic::HaltReason reason) {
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

void Cpu::halt() {
    impl_->jit.HaltExecution(kServiceHalt);
}

uint32_t Cpu::reg(unsigned n) const {
    return impl_->jit.Regs()[n];
}
void Cpu::setReg(unsigned n, uint32_t value) {
    impl_->jit.Regs()[n] = value;
}
uint32_t Cpu::cpsr() const {
    return impl_->jit.Cpsr();
}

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

void Cpu::invalidate(uint32_t address, uint32_t size) {
    impl_->jit.InvalidateCacheRange(address, size);
}

void Cpu::clearCache() {
    impl_->jit.ClearCache();
}

} // namespace vandro::sim
