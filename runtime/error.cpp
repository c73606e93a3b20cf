// GNU's error and error_at_line: "NAME: [FILE:LINE: ]message[: text of
// errnum]" on the standard error stream, after stdout is flushed so that the
// two read in order; a status other than 0 then ends the program. NAME is
// argv[0], as glibc writes it, unless error_print_progname writes its own.
#include <error.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {

extern char* program_invocation_name;

void (*error_print_progname)(void);
unsigned int error_message_count;
int error_one_per_line;
}

namespace {

void report(int status, int errnum, const char* file, unsigned int line, const char* format,
            va_list args) {
    fflush(stdout);
    const char* name = program_invocation_name != nullptr ? program_invocation_name : "";
    if (error_print_progname != nullptr)
        error_print_progname();
    else
        fprintf(stderr, file != nullptr ? "%s:" : "%s: ", name);
    if (file != nullptr)
        fprintf(stderr, "%s:%u: ", file, line);
    vfprintf(stderr, format, args);
    ++error_message_count;
    if (errnum != 0)
        fprintf(stderr, ": %s", strerror(errnum));
    fputc('\n', stderr);
    fflush(stderr);
    if (status != 0)
        exit(status);
}

const char* _error_last_file;
unsigned int _error_last_line;

} // namespace

extern "C" {

void error(int status, int errnum, const char* format, ...) {
    va_list args;
    va_start(args, format);
    report(status, errnum, nullptr, 0, format, args);
    va_end(args);
}

void error_at_line(int status, int errnum, const char* file, unsigned int line, const char* format,
                   ...) {
    if (error_one_per_line != 0) {
        bool same = _error_last_file != nullptr && line == _error_last_line &&
                    (file == _error_last_file || strcmp(file, _error_last_file) == 0);
        if (same)
            return;
        _error_last_file = file;
        _error_last_line = line;
    }
    va_list args;
    va_start(args, format);
    report(status, errnum, file, line, format, args);
    va_end(args);
}

} // extern "C"
