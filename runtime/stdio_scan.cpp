// Formatted input from streams. picolibc's scanner does the conversions; it
// reads the runtime's stream through a stream record of its own kind
// (stdio_scan_source.cpp). stdin yields nothing, so scanf meets the end of
// its input at once.
#include "stdio_internal.h"

#include <stdarg.h>
#include <stdio.h>

extern "C" {

int vfscanf(FILE* stream, const char* format, va_list args) {
    return _stream_vscan(stream, format, args);
}

int fscanf(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = _stream_vscan(stream, format, args);
    va_end(args);
    return result;
}

int vscanf(const char* format, va_list args) {
    return _stream_vscan(stdin, format, args);
}

int scanf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = _stream_vscan(stdin, format, args);
    va_end(args);
    return result;
}

} // extern "C"
