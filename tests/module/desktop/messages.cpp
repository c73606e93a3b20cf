// The program's name and the messages programs write with it: err and warn
// (the short name), error and error_at_line (argv[0]), psignal, psiginfo and
// herror. The lines go to stderr; the host test checks them on the debug
// console. What the module can see itself (the names, the counters,
// strsignal's texts) it checks here.
#define _GNU_SOURCE 1
#include "desktop_check.h"

#include <err.h>
#include <errno.h>
#include <error.h>
#include <netdb.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern const char* desktopArgv0;

namespace {

bool nameIsArgv0() {
    return program_invocation_name == desktopArgv0;
}

bool shortNameFollowsTheLastSeparator() {
    const char* last = strrchr(desktopArgv0, '\\');
    const char* slash = strrchr(desktopArgv0, '/');
    if (slash != nullptr && (last == nullptr || slash > last))
        last = slash;
    const char* expected = last != nullptr ? last + 1 : desktopArgv0;
    return strcmp(program_invocation_short_name, "desktop_check.app") == 0 &&
           program_invocation_short_name == expected;
}

struct SignalText {
    int sig;
    const char* text;
};

const SignalText kSignalTexts[] = {
    {SIGSEGV, "Segmentation fault"},
    {SIGABRT, "Aborted"},
    {SIGINT, "Interrupt"},
    {SIGTERM, "Terminated"},
    {SIGKILL, "Killed"},
    {SIGUSR1, "User defined signal 1"},
    {SIGCHLD, "Child exited"},
    {SIGPIPE, "Broken pipe"},
    {SIGFPE, "Floating point exception"},
    {0, "Unknown signal 0"},
    {99, "Unknown signal 99"},
};

bool strsignalSaysWhatGlibcSays() {
    bool ok = true;
    for (const SignalText& t : kSignalTexts) {
        if (strcmp(strsignal(t.sig), t.text) != 0) {
            desktopNote("messages", "strsignal", strsignal(t.sig));
            ok = false;
        }
    }
    return ok;
}

void customName() {
    fputs("custom> ", stderr);
}

// Writes the lines the host test looks for; true when the counters agree.
bool writesTheMessages() {
    warnx("warnx %d", 42);
    errno = ENOENT;
    warn("warn %d", 7);
    errno = EACCES;
    warn(nullptr);
    // The errno seen is the one before the call, whatever writing does.
    errno = EISDIR;
    bool errnoKept = true;
    warnx("errno %s", "kept");
    errnoKept = errno == EISDIR;

    unsigned before = error_message_count;
    error(0, ENOENT, "error %d", 5);
    error_at_line(0, 0, "level.c", 12, "bad tile");
    error_one_per_line = 1;
    error_at_line(0, 0, "level.c", 20, "once");
    error_at_line(0, 0, "level.c", 20, "once");
    error_at_line(0, 0, "level.c", 21, "twice");
    error_one_per_line = 0;
    error_print_progname = customName;
    error(0, 0, "styled");
    error_print_progname = nullptr;
    bool counted = error_message_count - before == 5;

    psignal(SIGSEGV, "caught");
    psignal(SIGINT, nullptr);
    siginfo_t info = {};
    info.si_signo = SIGBUS;
    psiginfo(&info, "info");
    if (gethostbyname("game.example") == nullptr)
        herror("resolve");
    return counted && errnoKept;
}

} // namespace

void runMessages() {
    desktopReport("messages", "name_is_argv0", nameIsArgv0());
    desktopReport("messages", "short_name_follows_the_last_separator",
                  shortNameFollowsTheLastSeparator());
    desktopReport("messages", "strsignal_says_what_glibc_says", strsignalSaysWhatGlibcSays());
    desktopReport("messages", "writes_the_messages", writesTheMessages());
}
