/* The *64 names asked for by their own macro, without the GNU dialect's. */
#define _LARGEFILE64_SOURCE 1
#define LARGE_FILE_CHECK largeFileNamesWithLargeFileSource
#include "desktop_check.h"
#include "large_file_uses.inc"
