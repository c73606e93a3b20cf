/*
 * Formats a message after the "port: " prefix and sends it through serial_putc one character at a
 * time, then a newline.
 */
#include "report.h"

#include <stdarg.h>
#include <stdio.h>

void report(const char* format, ...) {
    char line[160] = "port: ";
    const int prefix = 6;
    va_list args;
    va_start(args, format);
    // Writes just past the six-byte prefix; longer messages are cut to fit, and the line stays
    // terminated.
    vsnprintf(line + prefix, sizeof line - prefix - 1, format, args);
    va_end(args);
    for (const char* c = line; *c != '\0'; c++) {
        serial_putc(*c);
    }
    serial_putc('\n');
}
