// What a program written for a desktop C library calls, checked from inside a
// module on the console's CPU. Built as several modules from these files:
// desktop_check runs every table of cases and reports "desktop: GROUP CASE
// ok" (or FAIL) on the debug console; the others end the module through err,
// errx or error, whose status and message the host test checks.
// The POSIX names, as a desktop compiler shows them without asking.
#define _DEFAULT_SOURCE 1
#include "desktop_check.h"

#include <err.h>
#include <errno.h>
#include <error.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/debug.h"

const char* desktopArgv0;

namespace {

int failures;

bool makeFile(const char* name, const char* text) {
    FILE* f = fopen(name, "wb");
    if (f == nullptr)
        return false;
    bool ok = fputs(text, f) >= 0;
    return fclose(f) == 0 && ok;
}

void atExit() {
    debug_printf("desktop: atexit\n");
}

// The modules that end through a message.
int ending(const char* name) {
    atexit(atExit);
    if (strstr(name, "desktop_errx") != nullptr)
        errx(4, "bad level %d", 9);
    if (strstr(name, "desktop_error") != nullptr)
        error(5, ENOSPC, "write failed");
    errno = EACCES;
    err(3, "cannot open %s", "save.dat");
}

} // namespace

extern "C" void desktopReport(const char* group, const char* name, int ok) {
    debug_printf("desktop: %s %s %s\n", group, name, ok ? "ok" : "FAIL");
    if (!ok) {
        ++failures;
        debug_printf("desktop:   errno %d\n", errno);
    }
}

extern "C" void desktopNote(const char* group, const char* name, const char* text) {
    debug_printf("desktop:   %s %s: %s\n", group, name, text);
}

void runHabits() {
    desktopReport("habits", "uint_ushort_ulong_from_stdlib", glibcTypesFromStdlib());
    desktopReport("habits", "byte_order_names", glibcByteOrder());
    desktopReport("habits", "cdefs_and_features", glibcCdefs());
    desktopReport("habits", "gettext_found_by_configure", gettextConfigureCheck());
    desktopReport("habits", "gettext_found_by_older_configure", gettextOlderConfigureCheck());
    desktopReport("habits", "secure_getenv_is_getenv", gnuSecureGetenv());
    bool made =
        mkdir("desktop_dir/large", 0755) == 0 && makeFile("desktop_dir/large/five", "12345");
    desktopReport("habits", "large_file_names_with_gnu_source",
                  made &&
                      largeFileNamesWithGnuSource("desktop_dir/large/five", "desktop_dir/large"));
    desktopReport(
        "habits", "large_file_names_with_largefile64_source",
        made && largeFileNamesWithLargeFileSource("desktop_dir/large/five", "desktop_dir/large"));
    remove("desktop_dir/large/five");
    rmdir("desktop_dir/large");
}

int main(int argc, char** argv) {
    (void)argc;
    desktopArgv0 = argv[0];
    debug_printf("desktop: argv0 %s\n", argv[0]);
    // Without the console's stdio: getopt links, and its messages go nowhere.
    if (strstr(argv[0], "desktop_silent") != nullptr) {
        runOptions();
        return failures;
    }
    if (strstr(argv[0], "desktop_check") == nullptr)
        return ending(argv[0]);
    // getopt's first scan must be the module's first.
    runOptions();
    mkdir("desktop_dir", 0755);
    runMessages();
    runHabits();
    runAbsent();
    runMoreAbsent();
    rmdir("desktop_dir");
    struct stat info;
    debug_printf("desktop: cleaned %s\n", stat("desktop_dir", &info) == -1 ? "yes" : "no");
    return failures;
}
