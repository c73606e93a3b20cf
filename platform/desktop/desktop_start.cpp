// The desktop's start-up: the game opens its assets by relative name, as the
// console resolves them against the module's folder. Here they lie beside the
// executable, so the process moves there before the game's own main runs.
// SIGINT and SIGTERM are caught from the start (see desktop_session.cpp).
// Linked with -Wl,--wrap=main, which routes the C start-up through here.
#include "desktop_platform.h"

#include <limits.h>
#include <string.h>
#include <unistd.h>

extern "C" int __real_main(int argc, char* argv[]);

// Leaves the working directory alone when the executable's folder cannot be
// found or entered; the game then ends as it does for missing assets.
static void enterExecutableFolder() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return;
    }
    path[length] = '\0';
    char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        return;
    }
    *(slash == path ? slash + 1 : slash) = '\0';
    int ignored = chdir(path);
    (void)ignored;
}

extern "C" int __wrap_main(int argc, char* argv[]) {
    desktopCatchStopSignals();
    enterExecutableFolder();
    return __real_main(argc, argv);
}
