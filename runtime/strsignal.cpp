// strsignal: each signal's description in glibc's words, which programs show
// and logs compare; "Real-time signal N" and "Unknown signal N" for the rest.
#include <signal.h>
#include <stdio.h>
#include <string.h>

namespace {

char _strsignal_unknown[32];

const char* describe(int sig) {
    switch (sig) {
    case SIGHUP: return "Hangup";
    case SIGINT: return "Interrupt";
    case SIGQUIT: return "Quit";
    case SIGILL: return "Illegal instruction";
    case SIGTRAP: return "Trace/breakpoint trap";
    case SIGABRT: return "Aborted";
    case SIGEMT: return "EMT trap";
    case SIGFPE: return "Floating point exception";
    case SIGKILL: return "Killed";
    case SIGBUS: return "Bus error";
    case SIGSEGV: return "Segmentation fault";
    case SIGSYS: return "Bad system call";
    case SIGPIPE: return "Broken pipe";
    case SIGALRM: return "Alarm clock";
    case SIGTERM: return "Terminated";
    case SIGURG: return "Urgent I/O condition";
    case SIGSTOP: return "Stopped (signal)";
    case SIGTSTP: return "Stopped";
    case SIGCONT: return "Continued";
    case SIGCHLD: return "Child exited";
    case SIGTTIN: return "Stopped (tty input)";
    case SIGTTOU: return "Stopped (tty output)";
    case SIGIO: return "I/O possible";
    case SIGXCPU: return "CPU time limit exceeded";
    case SIGXFSZ: return "File size limit exceeded";
    case SIGVTALRM: return "Virtual timer expired";
    case SIGPROF: return "Profiling timer expired";
    case SIGWINCH: return "Window changed";
    case SIGLOST: return "Resource lost";
    case SIGUSR1: return "User defined signal 1";
    case SIGUSR2: return "User defined signal 2";
    default: return nullptr;
    }
}

} // namespace

extern "C" char* strsignal(int sig) {
    if (const char* text = describe(sig))
        return const_cast<char*>(text);
#ifdef SIGRTMIN
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) {
        snprintf(_strsignal_unknown, sizeof _strsignal_unknown, "Real-time signal %d",
                 sig - SIGRTMIN);
        return _strsignal_unknown;
    }
#endif
    snprintf(_strsignal_unknown, sizeof _strsignal_unknown, "Unknown signal %d", sig);
    return _strsignal_unknown;
}
