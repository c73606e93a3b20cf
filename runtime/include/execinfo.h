/*
 * The module's <execinfo.h>: the runtime has no stack walker, so backtrace
 * finds no frames (0) and a frame named anyway is "??"
 * (runtime/backtrace.cpp).
 */
#ifndef _EXECINFO_H
#define _EXECINFO_H

#ifdef __cplusplus
extern "C" {
#endif

int backtrace(void** frames, int size);
char** backtrace_symbols(void* const* frames, int size);
void backtrace_symbols_fd(void* const* frames, int size, int fd);

#ifdef __cplusplus
}
#endif

#endif
