/*
 * The module's <errno.h>: the C library's, with the program's name as glibc
 * declares it for GNU programs (runtime/progname.cpp): program_invocation_name
 * is argv[0], program_invocation_short_name what follows its last separator.
 */
#ifndef RUNTIME_ERRNO_H
#define RUNTIME_ERRNO_H

#include_next <errno.h>

#ifdef _GNU_SOURCE
#ifdef __cplusplus
extern "C" {
#endif
extern char* program_invocation_name;
extern char* program_invocation_short_name;
#ifdef __cplusplus
}
#endif
#endif

#endif
