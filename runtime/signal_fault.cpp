// Faults of the module's own code as signals, as a POSIX system delivers
// them: a bad access is SIGSEGV, an undefined instruction SIGILL, a
// breakpoint instruction SIGTRAP, each with the address in si_addr; an
// integer division by zero, which the compiler's division routines report
// through __aeabi_idiv0 and __aeabi_ldiv0, is SIGFPE.
//
// The firmware runs the entry below on the faulting task, with the fault's
// record on that task's stack (the entry's first argument), once the module
// installs a handler for one of these signals. The handler gets the record
// as its third argument: the registers in it are the ones the task resumes
// with when the handler returns, so a handler may step over the faulting
// instruction. Returning to it unchanged faults again, and that fault, like
// one without a handler, ends the run with the firmware's fault report. A
// handler that leaves with siglongjmp never comes back here.
#include "signal_internal.h"

#include "runtime/firmware.h"

#include <stdint.h>

namespace {

bool _signal_fault_attached;

siginfo_t infoOf(const firmware_fault_t& fault) {
    siginfo_t info = {};
    info.si_addr = reinterpret_cast<void*>(static_cast<uintptr_t>(fault.address));
    switch (fault.kind) {
    case FIRMWARE_FAULT_DATA_ACCESS:
    case FIRMWARE_FAULT_INSTRUCTION_FETCH:
        // Every address outside RAM has nothing mapped; nothing inside it is
        // protected on this CPU.
        info.si_signo = SIGSEGV;
        info.si_code = SEGV_MAPERR;
        break;
    case FIRMWARE_FAULT_BREAKPOINT:
        info.si_signo = SIGTRAP;
        info.si_code = TRAP_BRKPT;
        break;
    case FIRMWARE_FAULT_UNPREDICTABLE:
        info.si_signo = SIGILL;
        info.si_code = ILL_ILLOPN;
        break;
    default:
        info.si_signo = SIGILL;
        info.si_code = ILL_ILLOPC;
        break;
    }
    return info;
}

[[noreturn]] void resume(firmware_fault_t* fault) {
    free_irq(FIRMWARE_FAULT_KEY, FIRMWARE_FAULT_RESUME, reinterpret_cast<uintptr_t>(fault));
    // A firmware that does not resume records leaves the task nothing to do.
    for (;;) {
    }
}

// The address of the call that divided: the division routine keeps its
// caller's return address when it branches to the report.
void divisionByZero(void* returnAddress) {
    siginfo_t info = {};
    info.si_signo = SIGFPE;
    info.si_code = FPE_INTDIV;
    info.si_addr = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(returnAddress) & ~1u) - 4);
    _signal_raise_info(SIGFPE, &info);
}

} // namespace

extern "C" {

[[noreturn]] void _signal_fault_entry(firmware_fault_t* fault) {
    siginfo_t info = infoOf(*fault);
    // Not handled: the same registers fault again, and the run ends there.
    _signal_handle_fault(info.si_signo, &info, fault);
    resume(fault);
}

void _signal_fault_attach(void) {
    if (_signal_fault_attached)
        return;
    _signal_fault_attached = true;
    free_irq(FIRMWARE_FAULT_KEY, FIRMWARE_FAULT_SET_ENTRY,
             reinterpret_cast<uintptr_t>(&_signal_fault_entry));
}

// The compiler's division routines call these with the quotient they would
// give; without signals in the module the C library's own return it alone.
int __aeabi_idiv0(int result) {
    divisionByZero(__builtin_return_address(0));
    return result;
}

long long __aeabi_ldiv0(long long result) {
    divisionByZero(__builtin_return_address(0));
    return result;
}

} // extern "C"
