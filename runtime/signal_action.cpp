// Installing handlers. Kept apart from raise and the mask (signal.cpp):
// installing a handler for a fault's signal is what brings the faults in.
#include "signal_internal.h"

#include <errno.h>
#include <signal.h>

namespace {

using runtime::signalBit;

constexpr sigset_t kFromFaults = signalBit(SIGSEGV) | signalBit(SIGBUS) | signalBit(SIGILL) |
                                 signalBit(SIGTRAP) | signalBit(SIGFPE);

} // namespace

extern "C" {

int sigaction(int sig, const struct sigaction* action, struct sigaction* old) {
    const bool fixed = (runtime::kUnblockable & signalBit(sig)) != 0;
    if (!runtime::valid(sig) || (action != nullptr && fixed)) {
        errno = EINVAL;
        return -1;
    }
    if (old != nullptr)
        *old = _signal_actions[sig];
    if (action != nullptr) {
        _signal_actions[sig] = *action;
        // A signal that is ignored now no longer waits.
        if (action->sa_handler == SIG_IGN)
            _signal_pending &= ~signalBit(sig);
        // Faults reach the module only once it handles one of their signals.
        if ((kFromFaults & signalBit(sig)) != 0 && action->sa_handler != SIG_DFL &&
            action->sa_handler != SIG_IGN)
            _signal_fault_attach();
    }
    return 0;
}

// The handler stays in place and the signal is held while it runs, as on
// BSD and glibc.
_sig_func_ptr signal(int sig, _sig_func_ptr handler) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    struct sigaction old;
    if (sigaction(sig, &action, &old) != 0)
        return SIG_ERR;
    return old.sa_handler;
}

} // extern "C"
