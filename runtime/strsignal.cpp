// strsignal: each signal's description in glibc's words, which programs show
// and logs compare; "Real-time signal N" and "Unknown signal N" for the rest.
#include <signal.h>
#include <stdio.h>
#include <string.h>

namespace {

// Shared by every call that formats a text, so each such call overwrites the text an earlier call
// returned. 32 bytes hold the longest result, "Unknown signal -2147483648" and its terminator (27
// bytes).
char _strsignal_unknown[32];

struct Description {
    int sig;
    const char* text;
};

// describe takes the first entry whose number matches, so if two of these names share one number,
// the earlier entry's text is the one given.
const Description kDescriptions[] = {
    {SIGHUP, "Hangup"},
    {SIGINT, "Interrupt"},
    {SIGQUIT, "Quit"},
    {SIGILL, "Illegal instruction"},
    {SIGTRAP, "Trace/breakpoint trap"},
    {SIGABRT, "Aborted"},
    {SIGEMT, "EMT trap"},
    {SIGFPE, "Floating point exception"},
    {SIGKILL, "Killed"},
    {SIGBUS, "Bus error"},
    {SIGSEGV, "Segmentation fault"},
    {SIGSYS, "Bad system call"},
    {SIGPIPE, "Broken pipe"},
    {SIGALRM, "Alarm clock"},
    {SIGTERM, "Terminated"},
    {SIGURG, "Urgent I/O condition"},
    {SIGSTOP, "Stopped (signal)"},
    {SIGTSTP, "Stopped"},
    {SIGCONT, "Continued"},
    {SIGCHLD, "Child exited"},
    {SIGTTIN, "Stopped (tty input)"},
    {SIGTTOU, "Stopped (tty output)"},
    {SIGIO, "I/O possible"},
    {SIGXCPU, "CPU time limit exceeded"},
    {SIGXFSZ, "File size limit exceeded"},
    {SIGVTALRM, "Virtual timer expired"},
    {SIGPROF, "Profiling timer expired"},
    {SIGWINCH, "Window changed"},
    {SIGLOST, "Resource lost"},
    {SIGUSR1, "User defined signal 1"},
    {SIGUSR2, "User defined signal 2"},
};

const char* describe(int sig) {
    for (const Description& d : kDescriptions)
        if (d.sig == sig)
            return d.text;
    return nullptr;
}

} // namespace

extern "C" char* strsignal(int sig) {
    // The table's texts are string literals, so callers must not write through this pointer.
    if (const char* text = describe(sig))
        return const_cast<char*>(text);
#ifdef SIGRTMIN
    // Numbered from SIGRTMIN: SIGRTMIN+3 gives "Real-time signal 3".
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) {
        snprintf(_strsignal_unknown, sizeof _strsignal_unknown, "Real-time signal %d",
                 sig - SIGRTMIN);
        return _strsignal_unknown;
    }
#endif
    // Any number not matched above, zero and negatives included: strsignal(0) gives "Unknown
    // signal 0".
    snprintf(_strsignal_unknown, sizeof _strsignal_unknown, "Unknown signal %d", sig);
    return _strsignal_unknown;
}
