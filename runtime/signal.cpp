// Signals within the module: one table of actions, one mask of blocked
// signals and one set of pending ones for the whole module. raise (and kill
// of the module's own process) runs the handler at once on the calling task;
// a blocked signal waits until sigprocmask lets it through. A signal without
// a handler does what it does to a process: SIGABRT and the other signals
// that would leave a core end the module as abort does; those that are
// ignored by default are; the rest end the module at once with 128 + the
// signal's number, as _exit would. A handler installed with SA_SIGINFO gets
// the signal's record: who sent it, or for a fault (runtime/signal_fault.cpp)
// the address. sigaction and signal, which install handlers, are in
// signal_action.cpp: a module that only raises (assert does) links nothing
// of the faults.
#include "signal_internal.h"
#include "runtime/system.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

struct sigaction _signal_actions[NSIG];
sigset_t _signal_pending;

namespace {

sigset_t _signal_blocked;

constexpr sigset_t bit(int sig) {
    return runtime::signalBit(sig);
}

constexpr sigset_t kFixed = runtime::kUnblockable;
constexpr sigset_t kLeaveACore = bit(SIGABRT) | bit(SIGQUIT) | bit(SIGILL) | bit(SIGTRAP) |
                                 bit(SIGFPE) | bit(SIGSEGV) | bit(SIGBUS) | bit(SIGSYS);
constexpr sigset_t kIgnoredByDefault = bit(SIGCHLD) | bit(SIGURG) | bit(SIGWINCH) |
                                       bit(SIGCONT) | bit(SIGTSTP) | bit(SIGTTIN) | bit(SIGTTOU);

using runtime::valid;

int fail(int error) {
    errno = error;
    return -1;
}

void deliverPending();

void byDefault(int sig) {
    if ((kIgnoredByDefault & bit(sig)) != 0)
        return;
    if ((kLeaveACore & bit(sig)) != 0)
        abort();
    _exit(128 + sig);
}

// The record of a signal a program sent, for a handler that wants one.
siginfo_t sentBySelf(int sig) {
    siginfo_t info = {};
    info.si_signo = sig;
    info.si_code = SI_USER;
    info.si_pid = VANDRO_PROCESS_ID;
    info.si_uid = VANDRO_USER_ID;
    return info;
}

void deliver(int sig, siginfo_t* info = nullptr, void* context = nullptr) {
    struct sigaction action = _signal_actions[sig];
    if (action.sa_handler == SIG_IGN)
        return;
    if (action.sa_handler == SIG_DFL) {
        byDefault(sig);
        return;
    }
    if ((action.sa_flags & SA_RESETHAND) != 0)
        _signal_actions[sig].sa_handler = SIG_DFL;
    sigset_t saved = _signal_blocked;
    _signal_blocked |= action.sa_mask;
    if ((action.sa_flags & SA_NODEFER) == 0)
        _signal_blocked |= bit(sig);
    _signal_blocked &= ~kFixed;
    if ((action.sa_flags & SA_SIGINFO) != 0) {
        siginfo_t sent = sentBySelf(sig);
        action.sa_sigaction(sig, info != nullptr ? info : &sent, context);
    } else {
        action.sa_handler(sig);
    }
    _signal_blocked = saved;
    deliverPending();
}

void deliverPending() {
    for (int sig = 1; sig < NSIG; ++sig) {
        sigset_t b = bit(sig);
        if ((_signal_pending & b) != 0 && (_signal_blocked & b) == 0) {
            _signal_pending &= ~b;
            deliver(sig);
        }
    }
}

} // namespace

extern "C" {

int sigprocmask(int how, const sigset_t* set, sigset_t* old) {
    if (old != nullptr)
        *old = _signal_blocked;
    if (set == nullptr)
        return 0;
    switch (how) {
    case SIG_BLOCK:
        _signal_blocked |= *set;
        break;
    case SIG_UNBLOCK:
        _signal_blocked &= ~*set;
        break;
    case SIG_SETMASK:
        _signal_blocked = *set;
        break;
    default:
        return fail(EINVAL);
    }
    _signal_blocked &= ~(kFixed | 1);
    deliverPending();
    return 0;
}

int pthread_sigmask(int how, const sigset_t* set, sigset_t* old) {
    return sigprocmask(how, set, old) == 0 ? 0 : errno;
}

int sigpending(sigset_t* set) {
    if (set == nullptr)
        return fail(EFAULT);
    *set = _signal_pending;
    return 0;
}

// Nothing outside the module sends a signal: the pending ones that the mask
// lets through are delivered, and then the call returns as if interrupted.
int sigsuspend(const sigset_t* mask) {
    sigset_t saved = _signal_blocked;
    if (mask != nullptr)
        _signal_blocked = *mask & ~kFixed;
    deliverPending();
    _signal_blocked = saved;
    return fail(EINTR);
}

// A fault the module's code made: the handler runs at once, if there is one
// that may run; a fault that is blocked, ignored or left to the default
// action ends the module (the caller lets the fault happen again).
bool _signal_handle_fault(int sig, siginfo_t* info, void* context) {
    const _sig_func_ptr handler = _signal_actions[sig].sa_handler;
    if (handler == SIG_DFL || handler == SIG_IGN || (_signal_blocked & bit(sig)) != 0)
        return false;
    deliver(sig, info, context);
    return true;
}

// A signal the C library raises for a cause (a division by zero): as raise,
// with the cause for a handler that asks.
int _signal_raise_info(int sig, siginfo_t* info) {
    if ((_signal_blocked & bit(sig)) != 0) {
        if (_signal_actions[sig].sa_handler != SIG_IGN)
            _signal_pending |= bit(sig);
        return 0;
    }
    deliver(sig, info);
    return 0;
}

int raise(int sig) {
    if (!valid(sig))
        return fail(EINVAL);
    if ((_signal_blocked & bit(sig)) != 0 && (kFixed & bit(sig)) == 0) {
        if (_signal_actions[sig].sa_handler != SIG_IGN)
            _signal_pending |= bit(sig);
        return 0;
    }
    deliver(sig);
    return 0;
}

pid_t getpid(void) {
    return VANDRO_PROCESS_ID;
}

pid_t getppid(void) {
    return 0;
}

// The module is the only process: it may signal itself (by its number, 0 for
// its group or -1 for all), and signal 0 only asks whether it exists.
int kill(pid_t pid, int sig) {
    if (pid != VANDRO_PROCESS_ID && pid != 0 && pid != -1)
        return fail(ESRCH);
    if (sig == 0)
        return 0;
    return raise(sig);
}

} // extern "C"
