#include "vandro/sim/fault_entry.h"

#include "vandro/sim/guest_memory.h"
#include "vandro/sim/hex.h"
#include "vandro/sim/kernel.h"
#include "vandro/sim/run_control.h"
#include "vandro/sim/service_table.h"

namespace vandro::sim {

namespace {

// The record's layout, in words from its start.
constexpr uint32_t kKindWord = 0;
constexpr uint32_t kAddressWord = 1;
constexpr uint32_t kAccessWord = 2;
constexpr uint32_t kRegistersWord = 4; // r0..r15, r15 the faulting instruction
constexpr uint32_t kCpsrWord = 20;

// What a module may set of the status register by resuming: the condition
// flags and the instruction set; the mode stays the user's.
constexpr uint32_t kResumableStatus = 0xF8000000 | CpuContext::kThumbBit;

uint32_t kindOf(const CpuFault& fault) {
    switch (fault.kind) {
    case CpuFault::Kind::BadAccess:
        return FaultEntry::DataAccess;
    case CpuFault::Kind::BadFetch:
        return FaultEntry::InstructionFetch;
    case CpuFault::Kind::Undefined:
        return FaultEntry::Undefined;
    case CpuFault::Kind::Unpredictable:
        return FaultEntry::Unpredictable;
    case CpuFault::Kind::Breakpoint:
        return FaultEntry::Breakpoint;
    }
    return FaultEntry::Undefined;
}

bool sameRegisters(const CpuContext& a, const CpuContext& b) {
    return a.regs == b.regs && (a.cpsr & kResumableStatus) == (b.cpsr & kResumableStatus);
}

} // namespace

void FaultEntry::install(ServiceTable& table) {
    table.provide("free_irq", [this](ServiceCall& c) {
        if (c.arg(0) != kKey) {
            // The console's own use of this service is not the module's to make.
            control_.stop(Outcome::UnknownService,
                          "the module called free_irq(" + hex(c.arg(0)) +
                              "), a firmware service vandro-sim provides only for fault "
                              "entries (called from " + hex(c.returnAddress()) + ")");
            c.cpu().halt();
            return;
        }
        switch (c.arg(1)) {
        case kSetEntry:
            if (c.arg(2) != 0 && !memory_.contains(c.arg(2) & ~1u, 2)) {
                c.result(static_cast<uint32_t>(-1));
                return;
            }
            entry_ = c.arg(2);
            c.result(0);
            return;
        case kResume:
            resume(c.cpu(), c.arg(2));
            return;
        default:
            c.result(static_cast<uint32_t>(-1));
        }
    });
}

void FaultEntry::resume(Cpu& cpu, uint32_t record) {
    // A record outside guest RAM throws, and the run stops in this service.
    memory_.read32(record + 4 * kCpsrWord);
    CpuContext context;
    cpu.save(context);
    for (unsigned i = 0; i < 16; ++i)
        context.regs[i] = memory_.read32(record + 4 * (kRegistersWord + i));
    const uint32_t status = memory_.read32(record + 4 * kCpsrWord);
    context.cpsr = CpuContext::kUserMode | (status & kResumableStatus);
    context.regs[15] &= (context.cpsr & CpuContext::kThumbBit) ? ~1u : ~3u;
    if (Task* task = kernel_.current())
        resumed_[task->serial] = context;
    resume_ = context;
    cpu.halt();
}

bool FaultEntry::deliver(const Task& task, const CpuFault& fault, Cpu& cpu) {
    if (entry_ == 0)
        return false;
    CpuContext at = fault.context;
    at.regs[15] = fault.pc;
    if (auto it = resumed_.find(task.serial); it != resumed_.end()) {
        const bool again = sameRegisters(it->second, at);
        resumed_.erase(it);
        if (again)
            return false;
    }
    // Below the stack pointer, 8-aligned as a call wants its stack; a stack
    // that has no room left (an overflow into the guard) cannot take it.
    const uint32_t sp = at.regs[13];
    const uint32_t record = (sp - kRecordSize) & ~7u;
    if (sp < kRecordSize || !memory_.cpuReaches(record, kRecordSize))
        return false;
    const bool thumb = (at.cpsr & CpuContext::kThumbBit) != 0;
    uint32_t words[kRecordSize / 4] = {};
    words[kKindWord] = kindOf(fault);
    words[kAddressWord] = fault.kind == CpuFault::Kind::BadAccess ? fault.address : fault.pc;
    words[kAccessWord] = fault.kind == CpuFault::Kind::BadAccess && fault.write ? 1 : 0;
    for (unsigned i = 0; i < 16; ++i)
        words[kRegistersWord + i] = at.regs[i];
    words[kCpsrWord] = at.cpsr;
    memory_.write(record, words, sizeof words);

    CpuContext entry = at;
    entry.regs[0] = record;
    entry.regs[13] = record;
    // As if the faulting instruction had called the entry: a backtrace from
    // the handler leads back to it.
    entry.regs[14] = fault.pc | (thumb ? 1u : 0u);
    entry.regs[15] = entry_ & ~1u;
    entry.cpsr = CpuContext::kUserMode | ((entry_ & 1u) ? CpuContext::kThumbBit : 0u);
    cpu.clearFault();
    cpu.load(entry);
    return true;
}

} // namespace vandro::sim
