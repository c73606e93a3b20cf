/*
 * The module's <glob.h>: names matching a pattern, found in the runtime's
 * folders (runtime/glob.cpp), with glibc's flags and answers. '/' and '\\'
 * both part the folders; GLOB_BRACE, GLOB_TILDE and the other GNU
 * extensions are not built (GLOB_NOSYS when asked for).
 */
#ifndef _GLOB_H_
#define _GLOB_H_
#define _GLOB_H 1

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    size_t gl_pathc;
    char** gl_pathv;
    size_t gl_offs;
    int gl_flags;
} glob_t;

#define GLOB_ERR (1 << 0)
#define GLOB_MARK (1 << 1)
#define GLOB_NOSORT (1 << 2)
#define GLOB_DOOFFS (1 << 3)
#define GLOB_NOCHECK (1 << 4)
#define GLOB_APPEND (1 << 5)
#define GLOB_NOESCAPE (1 << 6)
#define GLOB_PERIOD (1 << 7)
#define GLOB_MAGCHAR (1 << 8)
#define GLOB_ALTDIRFUNC (1 << 9)
#define GLOB_BRACE (1 << 10)
#define GLOB_NOMAGIC (1 << 11)
#define GLOB_TILDE (1 << 12)
#define GLOB_ONLYDIR (1 << 13)
#define GLOB_TILDE_CHECK (1 << 14)

#define GLOB_NOSPACE 1
#define GLOB_ABORTED 2
#define GLOB_NOMATCH 3
#define GLOB_NOSYS 4

int glob(const char* __restrict pattern, int flags, int (*errfunc)(const char*, int),
         glob_t* __restrict found);
void globfree(glob_t* found);

#ifdef __cplusplus
}
#endif

#endif
