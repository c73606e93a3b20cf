// What the module's signals (signal.cpp) share with the faults that raise
// them (signal_fault.cpp).
#ifndef RUNTIME_SIGNAL_INTERNAL_H
#define RUNTIME_SIGNAL_INTERNAL_H

#include <signal.h>

// The module's table of actions and its signals waiting (signal.cpp).
extern struct sigaction _signal_actions[NSIG];
extern sigset_t _signal_pending;

namespace runtime {

constexpr sigset_t signalBit(int sig) {
    return static_cast<sigset_t>(1) << sig;
}
// SIGKILL and SIGSTOP can be neither caught nor blocked.
constexpr sigset_t kUnblockable = signalBit(SIGKILL) | signalBit(SIGSTOP);

inline bool valid(int sig) {
    return sig > 0 && sig < NSIG;
}

} // namespace runtime

extern "C" {

// Runs the handler of a fault's signal with its record: false when none may
// run (default action, ignored or blocked), and the fault ends the module.
bool _signal_handle_fault(int sig, siginfo_t* info, void* context);
// raise with a cause: a blocked signal waits, as raise's does.
int _signal_raise_info(int sig, siginfo_t* info);
// Asks the firmware to hand the module's faults to the runtime, once.
void _signal_fault_attach(void);

} // extern "C"

#endif
