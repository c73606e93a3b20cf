// Signals with information and the module's own faults, checked from inside
// a module on the console's CPU. Built as several modules from this one
// file: signal_check runs every table of cases and reports
// "signals: GROUP CASE ok" (or FAIL) on the serial line; the other names
// each end the module with a fault no handler takes.
#define _DEFAULT_SOURCE 1
#include <errno.h>
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include "runtime/debug.h"
#include "runtime/firmware.h"

namespace {

struct Case {
    const char* name;
    bool (*run)();
};

int failures;

void runGroup(const char* group, const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        bool ok = cases[i].run();
        debug_printf("signals: %s %s %s\n", group, cases[i].name, ok ? "ok" : "FAIL");
        if (!ok)
            ++failures;
    }
}

#define RUN_GROUP(group, cases) runGroup(group, cases, sizeof cases / sizeof cases[0])

// What the last handler saw.
struct Seen {
    int calls;
    int sig;
    int code;
    void* addr;
    pid_t pid;
    void* context;
    sigset_t blocked; // during the handler
};
volatile Seen seen;

void forget() {
    memset(const_cast<Seen*>(&seen), 0, sizeof seen);
}

void note(int sig, siginfo_t* info, void* context) {
    ++seen.calls;
    seen.sig = sig;
    seen.code = info->si_signo == sig ? info->si_code : -999;
    seen.addr = info->si_addr;
    seen.pid = info->si_pid;
    seen.context = context;
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    seen.blocked = now;
}

sigjmp_buf escape;

void noteAndEscape(int sig, siginfo_t* info, void* context) {
    note(sig, info, context);
    siglongjmp(escape, 1);
}

bool install(int sig, void (*handler)(int, siginfo_t*, void*), int flags = SA_SIGINFO,
             sigset_t mask = 0) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = handler;
    action.sa_flags = flags;
    action.sa_mask = mask;
    return sigaction(sig, &action, nullptr) == 0;
}

void restore(int sig) {
    signal(sig, SIG_DFL);
}

sigset_t blockedNow() {
    sigset_t set;
    sigprocmask(SIG_BLOCK, nullptr, &set);
    return set;
}

// ---- faults of the module's own code ----

__attribute__((noinline)) uint32_t readAt(uintptr_t address) {
    return *reinterpret_cast<volatile uint32_t*>(address);
}

__attribute__((noinline)) void writeAt(uintptr_t address, uint32_t value) {
    *reinterpret_cast<volatile uint32_t*>(address) = value;
}

// Permanently undefined, in the instruction set this file is built for.
#ifdef __thumb__
#define UNDEFINED_INSTRUCTION ".short 0xde00"
#define CLEAR_R0 "movs r0, #0"
#else
#define UNDEFINED_INSTRUCTION ".word 0xe7f000f0"
#define CLEAR_R0 "mov r0, #0"
#endif

extern "C" char undefined_instruction[];
__attribute__((noinline)) void runUndefined() {
    asm volatile(".global undefined_instruction\n"
                 "undefined_instruction: " UNDEFINED_INSTRUCTION);
}

extern "C" char breakpoint_instruction[];
__attribute__((noinline)) void runBreakpoint() {
    asm volatile(".global breakpoint_instruction\n"
                 "breakpoint_instruction: bkpt #1");
}

// Runs `fault` under a handler of `sig` that leaves by siglongjmp: true when
// the handler saw that signal with that code and address.
bool faultReaches(int sig, void (*fault)(), int code, void* addr) {
    forget();
    if (!install(sig, noteAndEscape))
        return false;
    if (sigsetjmp(escape, 1) == 0) {
        fault();
        restore(sig);
        return false; // the fault never came
    }
    restore(sig);
    return seen.calls == 1 && seen.sig == sig && seen.code == code && seen.addr == addr &&
           seen.context != nullptr;
}

bool aReadOfAddress8IsSegvThere() {
    return faultReaches(SIGSEGV, [] { readAt(0x8); }, SEGV_MAPERR, reinterpret_cast<void*>(0x8));
}

bool aWriteOutsideRamIsSegvThere() {
    return faultReaches(SIGSEGV, [] { writeAt(0x0C000040, 1); }, SEGV_MAPERR,
                        reinterpret_cast<void*>(0x0C000040));
}

bool aCallOfANullFunctionIsSegvAtZero() {
    return faultReaches(SIGSEGV, [] {
        void (*volatile nothing)() = nullptr;
        nothing();
    }, SEGV_MAPERR, nullptr);
}

bool anUndefinedInstructionIsSigill() {
    return faultReaches(SIGILL, runUndefined, ILL_ILLOPC, undefined_instruction);
}

bool aBreakpointIsSigtrap() {
    return faultReaches(SIGTRAP, runBreakpoint, TRAP_BRKPT, breakpoint_instruction);
}

// sigsetjmp(env, 1) brings back the mask without SIGSEGV, so the next fault
// is delivered as the first was.
bool aSecondFaultIsDeliveredAfterSiglongjmp() {
    forget();
    install(SIGSEGV, noteAndEscape);
    volatile int rounds = 0;
    if (sigsetjmp(escape, 1) != 0)
        ++rounds;
    if (rounds < 2)
        readAt(0x8 + 4 * static_cast<uintptr_t>(rounds));
    restore(SIGSEGV);
    return rounds == 2 && seen.calls == 2 && seen.addr == reinterpret_cast<void*>(0xC) &&
           (blockedNow() & (1u << SIGSEGV)) == 0;
}

// The handler's signal and its sa_mask are blocked while it runs.
bool theHandlerRunsWithItsMask() {
    forget();
    install(SIGSEGV, noteAndEscape, SA_SIGINFO, 1u << SIGUSR2);
    if (sigsetjmp(escape, 1) == 0)
        readAt(0x8);
    restore(SIGSEGV);
    const sigset_t want = (1u << SIGSEGV) | (1u << SIGUSR2);
    return seen.calls == 1 && (seen.blocked & want) == want && (blockedNow() & want) == 0;
}

// A signal raised in the handler and held by its mask runs once siglongjmp
// puts the mask back.
volatile int usr2Calls;
void countUsr2(int) {
    ++usr2Calls;
}

void raiseAndEscape(int sig, siginfo_t* info, void* context) {
    note(sig, info, context);
    raise(SIGUSR2);
    if (usr2Calls != 0)
        seen.calls = 100; // ran at once, though the mask held it
    siglongjmp(escape, 1);
}

bool aSignalHeldByTheHandlersMaskRunsAfterwards() {
    forget();
    usr2Calls = 0;
    signal(SIGUSR2, countUsr2);
    install(SIGSEGV, raiseAndEscape, SA_SIGINFO, 1u << SIGUSR2);
    if (sigsetjmp(escape, 1) == 0)
        readAt(0x8);
    restore(SIGSEGV);
    restore(SIGUSR2);
    return seen.calls == 1 && usr2Calls == 1;
}

// A handler set with signal() gets only the number.
volatile int plainSignal;
void plainEscape(int sig) {
    plainSignal = sig;
    siglongjmp(escape, 1);
}

bool aHandlerWithoutInformationGetsTheNumber() {
    plainSignal = 0;
    signal(SIGSEGV, plainEscape);
    if (sigsetjmp(escape, 1) == 0)
        readAt(0x8);
    restore(SIGSEGV);
    return plainSignal == SIGSEGV;
}

// The third argument holds the registers the task goes on with when the
// handler returns: a handler may step over the faulting instruction.
void stepOver(int sig, siginfo_t* info, void* context) {
    note(sig, info, context);
    auto* fault = static_cast<firmware_fault_t*>(context);
    fault->regs[0] = 42;
    fault->regs[15] += (fault->cpsr & 0x20) != 0 ? 2 : 4;
}

__attribute__((noinline)) uint32_t loadIntoR0(uintptr_t address) {
    uint32_t value;
    asm volatile(CLEAR_R0 "\n\tldr r0, [%1]\n\tmov %0, r0" : "=r"(value) : "r"(address) : "r0");
    return value;
}

bool aHandlerMayStepOverTheInstruction() {
    forget();
    install(SIGSEGV, stepOver);
    const uint32_t value = loadIntoR0(0x10);
    const bool stillBlocked = (blockedNow() & (1u << SIGSEGV)) != 0;
    const uint32_t again = loadIntoR0(0x14);
    restore(SIGSEGV);
    return value == 42 && again == 42 && seen.calls == 2 && !stillBlocked &&
           seen.addr == reinterpret_cast<void*>(0x14);
}

const Case faultCases[] = {
    {"read_of_0x8", aReadOfAddress8IsSegvThere},
    {"write_outside_ram", aWriteOutsideRamIsSegvThere},
    {"null_function", aCallOfANullFunctionIsSegvAtZero},
    {"undefined_instruction", anUndefinedInstructionIsSigill},
    {"breakpoint", aBreakpointIsSigtrap},
    {"second_fault", aSecondFaultIsDeliveredAfterSiglongjmp},
    {"handler_mask", theHandlerRunsWithItsMask},
    {"held_until_siglongjmp", aSignalHeldByTheHandlersMaskRunsAfterwards},
    {"plain_handler", aHandlerWithoutInformationGetsTheNumber},
    {"step_over", aHandlerMayStepOverTheInstruction},
};

// ---- information for signals a program sends ----

void noteOnly(int sig, siginfo_t* info, void* context) {
    note(sig, info, context);
}

bool raiseGivesTheSender() {
    forget();
    install(SIGUSR1, noteOnly);
    raise(SIGUSR1);
    restore(SIGUSR1);
    return seen.calls == 1 && seen.sig == SIGUSR1 && seen.code == SI_USER && seen.pid == getpid();
}

bool killOfItselfGivesTheSender() {
    forget();
    install(SIGUSR1, noteOnly);
    kill(getpid(), SIGUSR1);
    restore(SIGUSR1);
    return seen.calls == 1 && seen.code == SI_USER;
}

bool aHeldSignalComesWithItsRecordWhenUnblocked() {
    forget();
    install(SIGUSR1, noteOnly);
    sigset_t set = 1u << SIGUSR1;
    sigprocmask(SIG_BLOCK, &set, nullptr);
    raise(SIGUSR1);
    const bool waited = seen.calls == 0;
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    restore(SIGUSR1);
    return waited && seen.calls == 1 && seen.code == SI_USER;
}

bool sigactionGivesTheHandlerBack() {
    install(SIGUSR1, noteOnly);
    struct sigaction old;
    const bool ok = sigaction(SIGUSR1, nullptr, &old) == 0;
    restore(SIGUSR1);
    return ok && old.sa_sigaction == noteOnly && (old.sa_flags & SA_SIGINFO) != 0;
}

bool causesAreNotSenders() {
    return SI_USER != SEGV_MAPERR && SI_USER != ILL_ILLOPC && SI_USER != FPE_INTDIV &&
           SI_USER != TRAP_BRKPT && SI_USER != BUS_ADRERR;
}

const Case infoCases[] = {
    {"raise", raiseGivesTheSender},
    {"kill_self", killOfItselfGivesTheSender},
    {"held_then_unblocked", aHeldSignalComesWithItsRecordWhenUnblocked},
    {"sigaction_old", sigactionGivesTheHandlerBack},
    {"causes_apart", causesAreNotSenders},
};

// ---- integer division by zero ----

volatile int zero;
volatile long long zero64;

__attribute__((noinline)) int divide(int a) {
    return a / zero;
}
__attribute__((noinline)) int modulo(int a) {
    return a % zero;
}
__attribute__((noinline)) unsigned divideUnsigned(unsigned a) {
    return a / static_cast<unsigned>(zero);
}
__attribute__((noinline)) long long divide64(long long a) {
    return a / zero64;
}

// si_addr is the call in the function that divided.
bool inFunction(void* addr, void* function) {
    auto at = reinterpret_cast<uintptr_t>(addr);
    auto start = reinterpret_cast<uintptr_t>(function) & ~uintptr_t{1};
    return at >= start && at < start + 64;
}

template <typename F> bool divisionReaches(F divideNow, void* function) {
    forget();
    install(SIGFPE, noteOnly);
    divideNow();
    restore(SIGFPE);
    return seen.calls == 1 && seen.sig == SIGFPE && seen.code == FPE_INTDIV &&
           inFunction(seen.addr, function);
}

bool divisionIsSigfpe() {
    return divisionReaches([] { divide(7); }, reinterpret_cast<void*>(divide));
}
bool remainderIsSigfpe() {
    return divisionReaches([] { modulo(7); }, reinterpret_cast<void*>(modulo));
}
bool unsignedDivisionIsSigfpe() {
    return divisionReaches([] { divideUnsigned(7); }, reinterpret_cast<void*>(divideUnsigned));
}
bool longDivisionIsSigfpe() {
    return divisionReaches([] { divide64(7); }, reinterpret_cast<void*>(divide64));
}

bool aHandlerThatReturnsGetsTheLibrarysQuotient() {
    install(SIGFPE, noteOnly);
    const int q = divide(0);
    restore(SIGFPE);
    return q == 0;
}

bool anIgnoredSigfpeLetsTheDivisionGoOn() {
    signal(SIGFPE, SIG_IGN);
    const int q = divide(0);
    restore(SIGFPE);
    return q == 0;
}

const Case divisionCases[] = {
    {"int", divisionIsSigfpe},
    {"remainder", remainderIsSigfpe},
    {"unsigned", unsignedDivisionIsSigfpe},
    {"long_long", longDivisionIsSigfpe},
    {"handler_returns", aHandlerThatReturnsGetsTheLibrarysQuotient},
    {"ignored", anIgnoredSigfpeLetsTheDivisionGoOn},
};

// ---- sigsetjmp and siglongjmp ----

sigjmp_buf jump;

bool maskKeptWhenAsked(int savemask, bool usr1BlockedAfter) {
    sigset_t none = 0;
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (sigsetjmp(jump, savemask) == 0) {
        sigset_t set = 1u << SIGUSR1;
        sigprocmask(SIG_BLOCK, &set, nullptr);
        siglongjmp(jump, 1);
    }
    const bool blocked = (blockedNow() & (1u << SIGUSR1)) != 0;
    sigprocmask(SIG_SETMASK, &none, nullptr);
    return blocked == usr1BlockedAfter;
}

bool savedMaskComesBack() {
    return maskKeptWhenAsked(1, false);
}

bool unsavedMaskStaysAsItIs() {
    return maskKeptWhenAsked(0, true);
}

bool zeroArrivesAsOne() {
    volatile int got = sigsetjmp(jump, 0);
    if (got == 0)
        siglongjmp(jump, 0);
    return got == 1;
}

bool theValueArrives() {
    volatile int got = sigsetjmp(jump, 1);
    if (got == 0)
        siglongjmp(jump, 77);
    return got == 77;
}

// The function behind the macro keeps the mask and returns twice as well.
bool theFunctionKeepsTheMaskToo() {
    sigset_t none = 0;
    sigprocmask(SIG_SETMASK, &none, nullptr);
    volatile int got = (sigsetjmp)(jump, 1);
    if (got == 0) {
        sigset_t set = 1u << SIGUSR1;
        sigprocmask(SIG_BLOCK, &set, nullptr);
        siglongjmp(jump, 5);
    }
    return got == 5 && (blockedNow() & (1u << SIGUSR1)) == 0;
}

const Case jumpCases[] = {
    {"function", theFunctionKeepsTheMaskToo},
    {"mask_saved", savedMaskComesBack},
    {"mask_not_saved", unsavedMaskStaysAsItIs},
    {"zero_is_one", zeroArrivesAsOne},
    {"value", theValueArrives},
};

// ---- the ways a fault ends the module ----

void say(int sig, siginfo_t*, void*) {
    debug_printf("signals: handler %d\n", sig);
}

jmp_buf plainEscapeBuffer;
void sayAndLongjmp(int sig, siginfo_t*, void*) {
    debug_printf("signals: handler %d\n", sig);
    longjmp(plainEscapeBuffer, 1);
}

void ignoreInt(int) {}

int ending(const char* name) {
    if (strcmp(name, "signal_fault_unhandled") == 0) // no handler at all
        return static_cast<int>(readAt(0x8));
    if (strcmp(name, "signal_fault_returns") == 0) { // returns to the same instruction
        install(SIGSEGV, say);
        return static_cast<int>(readAt(0x8));
    }
    if (strcmp(name, "signal_fault_ignored") == 0) { // the faults are on, SIGSEGV ignored
        install(SIGILL, say);
        signal(SIGSEGV, SIG_IGN);
        return static_cast<int>(readAt(0x8));
    }
    if (strcmp(name, "signal_fault_longjmp") == 0) {
        // longjmp leaves SIGSEGV blocked: the second fault ends the module.
        install(SIGSEGV, sayAndLongjmp);
        if (setjmp(plainEscapeBuffer) == 0)
            readAt(0x8);
        return static_cast<int>(readAt(0xC));
    }
    if (strcmp(name, "signal_division_default") == 0) {
        // Signals are in use, SIGFPE keeps its default: the module ends.
        signal(SIGINT, ignoreInt);
        return divide(5);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const char* slash = argc > 0 ? strrchr(argv[0], '\\') : nullptr;
    char name[64] = "";
    if (slash != nullptr) {
        strncpy(name, slash + 1, sizeof name - 1);
        if (char* dot = strrchr(name, '.'))
            *dot = '\0';
    }
    if (strncmp(name, "signal_check", 12) != 0)
        return ending(name);
    RUN_GROUP("faults", faultCases);
    RUN_GROUP("info", infoCases);
    RUN_GROUP("division", divisionCases);
    RUN_GROUP("jumps", jumpCases);
    return failures;
}
