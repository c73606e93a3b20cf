/*
 * The firmware's debug console: a serial line that a developer reads (the
 * simulator writes it to its standard error). debug_printf always reaches it,
 * whatever the standard streams do; a module that links runtime_console_stdio
 * also sends stdout, stderr and the stream "COM0" there.
 */
#ifndef RUNTIME_DEBUG_H
#define RUNTIME_DEBUG_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The firmware's service: one byte to the console; returns the byte. */
int serial_putc(int c);

/* Formats as printf does and writes the text to the console; returns the
   bytes written, or -1 when the text cannot be formatted. */
int debug_printf(const char* format, ...) __attribute__((format(__printf__, 1, 2)));
int debug_vprintf(const char* format, va_list args);

#ifdef __cplusplus
}
#endif

#endif
