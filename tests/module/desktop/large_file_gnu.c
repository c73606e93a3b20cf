/* glibc gives the *64 names to every GNU program: _GNU_SOURCE alone. */
#define _GNU_SOURCE 1
#define LARGE_FILE_CHECK largeFileNamesWithGnuSource
#include "desktop_check.h"
#include "large_file_uses.inc"
