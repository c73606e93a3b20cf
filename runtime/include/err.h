/*
 * The module's <err.h>: BSD's messages on the standard error stream
 * (runtime/err.cpp). Each line starts with the program's short name and ": ";
 * warn and err add ": " and the text of errno, warnx and errx do not; err and
 * errx then end the program with exit(status).
 */
#ifndef RUNTIME_ERR_H
#define RUNTIME_ERR_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vwarn(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
void warnx(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vwarnx(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
void err(int status, const char* format, ...)
    __attribute__((noreturn, format(printf, 2, 3)));
void verr(int status, const char* format, va_list args)
    __attribute__((noreturn, format(printf, 2, 0)));
void errx(int status, const char* format, ...)
    __attribute__((noreturn, format(printf, 2, 3)));
void verrx(int status, const char* format, va_list args)
    __attribute__((noreturn, format(printf, 2, 0)));

#ifdef __cplusplus
}
#endif

#endif
