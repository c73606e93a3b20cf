/*
 * The module's <sys/signal.h>: the C library's, with the flags of sigaction
 * that desktop programs pass and handlers with information. Signals are
 * delivered within the module (runtime/signal.cpp): raise, or kill of the
 * module's own process, runs the handler on the calling task; a fault of the
 * module's code (a bad access, an undefined instruction) or an integer
 * division by zero reaches a SIGSEGV, SIGBUS, SIGILL, SIGTRAP or SIGFPE
 * handler with its address (runtime/signal_fault.cpp).
 *
 * The C library's own record of sigaction has no room for a handler with
 * information and its siginfo_t no address: both are set aside under other
 * names while its header is read, and the records below, laid out as glibc
 * lays them out on ARM for the fields they share, take their place.
 */
#ifndef RUNTIME_SYS_SIGNAL_H
#define RUNTIME_SYS_SIGNAL_H

#define sigaction __picolibc_sigaction
#define siginfo_t __picolibc_siginfo_t
#include_next <sys/signal.h>
#undef sigaction
#undef siginfo_t

#ifndef SA_RESTART
#define SA_ONSTACK 0x08000000
#define SA_RESTART 0x10000000
#define SA_NODEFER 0x40000000
#define SA_RESETHAND 0x80000000
#define SA_NOMASK SA_NODEFER
#define SA_ONESHOT SA_RESETHAND
#endif
#ifndef SA_SIGINFO
#define SA_NOCLDWAIT 2
#define SA_SIGINFO 4
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef SIGEV_NONE
/* Hidden by a strict -std; siginfo_t carries it all the same. */
union sigval {
    int sival_int;
    void* sival_ptr;
};
#endif

typedef struct {
    int si_signo;
    int si_errno;
    int si_code;
    pid_t si_pid;
    uid_t si_uid;
    void* si_addr; /* of the fault: the address accessed, or the instruction */
    int si_status;
    long si_band;
    union sigval si_value;
} siginfo_t;

struct sigaction {
    union {
        _sig_func_ptr __sa_handler;
        void (*__sa_sigaction)(int, siginfo_t*, void*);
    } __sa_handlers;
    sigset_t sa_mask;
    int sa_flags;
};
#define sa_handler __sa_handlers.__sa_handler
#define sa_sigaction __sa_handlers.__sa_sigaction

int sigaction(int sig, const struct sigaction* action, struct sigaction* old);
int sigsuspend(const sigset_t* mask);
/* A signal's description after a message, on stderr (runtime/psignal.cpp). */
#if __POSIX_VISIBLE >= 200809
void psiginfo(const siginfo_t* info, const char* message);
#endif

#ifdef __cplusplus
}
#endif

/* Why a signal came: sent by a program (raise, kill), or one of the causes
 * below, whose numbers are counted per signal. The C library numbers the
 * senders from 1, where they would be taken for causes; these are glibc's. */
#undef SI_USER
#undef SI_QUEUE
#undef SI_TIMER
#undef SI_ASYNCIO
#undef SI_MESGQ
#define SI_USER 0
#define SI_KERNEL 0x80
#define SI_QUEUE (-1)
#define SI_TIMER (-2)
#define SI_MESGQ (-3)
#define SI_ASYNCIO (-4)
#define SI_TKILL (-6)

#define ILL_ILLOPC 1 /* an undefined instruction */
#define ILL_ILLOPN 2
#define ILL_ILLADR 3
#define ILL_ILLTRP 4
#define ILL_PRVOPC 5
#define ILL_PRVREG 6
#define ILL_COPROC 7
#define ILL_BADSTK 8

#define FPE_INTDIV 1 /* integer division by zero */
#define FPE_INTOVF 2
#define FPE_FLTDIV 3
#define FPE_FLTOVF 4
#define FPE_FLTUND 5
#define FPE_FLTRES 6
#define FPE_FLTINV 7
#define FPE_FLTSUB 8

#define SEGV_MAPERR 1 /* an address where nothing is */
#define SEGV_ACCERR 2

#define BUS_ADRALN 1
#define BUS_ADRERR 2
#define BUS_OBJERR 3

#define TRAP_BRKPT 1 /* a breakpoint instruction */
#define TRAP_TRACE 2

#endif
