/*
 * The module's <stdlib.h>: picolibc's, plus the tracked heap. The module is
 * linked with --wrap for malloc, free, calloc and realloc, so every call of
 * them, from any object, lands in _malloc and kin; exit and atexit are the
 * runtime's (runtime/entry_point.cpp).
 */
#ifndef RUNTIME_STDLIB_H
#define RUNTIME_STDLIB_H

#include_next <stdlib.h>

#include "runtime/heap.h"

/* As glibc's does for the default and GNU dialects: programs use uint,
   ushort, ulong, off_t and pid_t after <stdlib.h> alone. */
#if __MISC_VISIBLE
#include <sys/types.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif
/* glibc's: the environment emptied (runtime/environ.cpp), realpath's
   result in a new block (runtime/realpath.cpp). */
int clearenv(void);
char* canonicalize_file_name(const char* path);
#ifdef __cplusplus
}
#endif

#endif
