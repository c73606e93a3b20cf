// psignal and psiginfo: "MESSAGE: description" on the standard error stream,
// or the description alone when the message is null or empty, as perror
// writes errno's.
#include <signal.h>
#include <stdio.h>
#include <string.h>

extern "C" {

void psignal(int sig, const char* message) {
    if (message != nullptr && message[0] != '\0')
        fprintf(stderr, "%s: %s\n", message, strsignal(sig));
    else
        fprintf(stderr, "%s\n", strsignal(sig));
}

void psiginfo(const siginfo_t* info, const char* message) {
    psignal(info->si_signo, message);
}

} // extern "C"
