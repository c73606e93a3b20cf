/*
 * The module's <utime.h>: picolibc's record, and utime, which the drive
 * refuses (EPERM): it keeps each file's time itself (runtime/utime.cpp).
 */
#ifndef RUNTIME_UTIME_H
#define RUNTIME_UTIME_H

#include_next <utime.h>

#ifdef __cplusplus
extern "C" {
#endif

int utime(const char* path, const struct utimbuf* times);

#ifdef __cplusplus
}
#endif

#endif
