/* glibc gives the *64 names, and its other extensions, to every GNU program:
   _GNU_SOURCE alone. */
#define _GNU_SOURCE 1
#define LARGE_FILE_CHECK largeFileNamesWithGnuSource
#include "desktop_check.h"
#include "large_file_uses.inc"

/* A module runs with no raised privileges: secure_getenv is getenv. */
int gnuSecureGetenv(void) {
    setenv("DESKTOP_CHECK", "yes", 1);
    int ok = secure_getenv("DESKTOP_CHECK") != NULL &&
             strcmp(secure_getenv("DESKTOP_CHECK"), "yes") == 0 &&
             secure_getenv("DESKTOP_CHECK_NONE") == NULL;
    unsetenv("DESKTOP_CHECK");
    return ok;
}
