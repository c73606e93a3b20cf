/*
 * The module's <error.h>: GNU's messages on the standard error stream
 * (runtime/error.cpp). error flushes stdout, writes the program's name (its
 * argv[0]), ": ", the message, and, when errnum is not 0, ": " and its text;
 * then, when status is not 0, ends the program with exit(status).
 * error_at_line adds "FILE:LINE:" after the name, and with error_one_per_line
 * set says nothing for the same place twice in a row. error_print_progname,
 * when set, writes the name instead.
 */
#ifndef RUNTIME_ERROR_H
#define RUNTIME_ERROR_H

#ifdef __cplusplus
extern "C" {
#endif

void error(int status, int errnum, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void error_at_line(int status, int errnum, const char* file, unsigned int line,
                   const char* format, ...) __attribute__((format(printf, 5, 6)));

extern void (*error_print_progname)(void);
extern unsigned int error_message_count;
extern int error_one_per_line;

#ifdef __cplusplus
}
#endif

#endif
