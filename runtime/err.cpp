// BSD's err and warn families: "NAME: message", then ": " and the text of
// errno for warn and err, on the standard error stream; err and errx then
// exit. NAME is the program's short name, as BSD's getprogname and glibc's
// give it.
#include <err.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" char* program_invocation_short_name;

namespace {

void report(bool withError, const char* format, va_list args) {
    // Taken first: writing may change it.
    int error = errno;
    fprintf(stderr,
            "%s: ", program_invocation_short_name != nullptr ? program_invocation_short_name : "");
    if (format != nullptr) {
        vfprintf(stderr, format, args);
        if (withError)
            fputs(": ", stderr);
    }
    if (withError)
        fputs(strerror(error), stderr);
    fputc('\n', stderr);
}

} // namespace

extern "C" {

void vwarn(const char* format, va_list args) {
    report(true, format, args);
}

void vwarnx(const char* format, va_list args) {
    report(false, format, args);
}

void verr(int status, const char* format, va_list args) {
    report(true, format, args);
    exit(status);
}

void verrx(int status, const char* format, va_list args) {
    report(false, format, args);
    exit(status);
}

void warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwarn(format, args);
    va_end(args);
}

void warnx(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwarnx(format, args);
    va_end(args);
}

void err(int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    verr(status, format, args);
}

void errx(int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    verrx(status, format, args);
}

} // extern "C"
