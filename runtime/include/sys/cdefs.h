/*
 * The module's <sys/cdefs.h>: the C library's, except that its FALLTHROUGH
 * shorthand, meant for the library's own sources, does not reach a program:
 * the name is the program's to own (libjpeg-turbo defines it its own way,
 * before its system headers), so whatever it meant before this header, it
 * means after.
 */
#ifndef RUNTIME_SYS_CDEFS_H
#define RUNTIME_SYS_CDEFS_H

#pragma push_macro("FALLTHROUGH")
#include_next <sys/cdefs.h>
#pragma pop_macro("FALLTHROUGH")

#endif
