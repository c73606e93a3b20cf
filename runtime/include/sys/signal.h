/*
 * The module's <sys/signal.h>: the C library's, with the flags of sigaction
 * that desktop programs pass. Signals are delivered within the module
 * (runtime/signal.cpp): raise, or kill of the module's own process, runs the
 * handler on the calling task. SA_SIGINFO is not offered: the record has no
 * sa_sigaction.
 */
#ifndef RUNTIME_SYS_SIGNAL_H
#define RUNTIME_SYS_SIGNAL_H

#include_next <sys/signal.h>

#ifndef SA_RESTART
#define SA_ONSTACK 0x08000000
#define SA_RESTART 0x10000000
#define SA_NODEFER 0x40000000
#define SA_RESETHAND 0x80000000
#define SA_NOMASK SA_NODEFER
#define SA_ONESHOT SA_RESETHAND
#endif

#ifdef __cplusplus
extern "C" {
#endif
int sigsuspend(const sigset_t* mask);
/* A signal's description after a message, on stderr (runtime/psignal.cpp). */
#if __POSIX_VISIBLE >= 200809
void psiginfo(const siginfo_t* info, const char* message);
#endif
#ifdef __cplusplus
}
#endif

#endif
