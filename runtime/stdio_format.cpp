// Formatted printing to streams: picolibc formats into a buffer, the stream
// layer writes it. Unless the module has the debug console, the standard
// streams lead nowhere, so nothing is formatted for them beyond measuring the
// text.
#include "runtime/heap.h"
#include "stdio_internal.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr int kStackText = 256;

int writeFormatted(FILE* stream, const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return EOF;
    if (runtime::isStandard(stream) && !runtime::toConsole(stream))
        return length == 0 ? 0 : EOF;
    char local[kStackText];
    char* text = length < kStackText ? local : static_cast<char*>(_malloc(size_t(length) + 1));
    if (text == nullptr)
        return EOF;
    vsnprintf(text, size_t(length) + 1, format, args);
    size_t written = fwrite(text, 1, size_t(length), stream);
    if (text != local)
        _free(text);
    return written == size_t(length) ? length : EOF;
}

} // namespace

extern "C" {

int vfprintf(FILE* stream, const char* format, va_list args) {
    return writeFormatted(stream, format, args);
}

int fprintf(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = writeFormatted(stream, format, args);
    va_end(args);
    return result;
}

int vprintf(const char* format, va_list args) {
    return writeFormatted(stdout, format, args);
}

// printf is a firmware service; the module's calls of it are linked here
// (--wrap), so that they go where the standard output goes.
int __wrap_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = writeFormatted(stdout, format, args);
    va_end(args);
    return result;
}

void setbuf(FILE* stream, char* buf) {
    (void)stream;
    (void)buf;
}

int setvbuf(FILE* stream, char* buf, int mode, size_t size) {
    (void)stream;
    (void)buf;
    (void)mode;
    (void)size;
    return 0;
}

// Written to stderr, so it is seen only where stderr leads.
void perror(const char* prefix) {
    const char* message = strerror(errno);
    if (prefix != nullptr && prefix[0] != '\0')
        fprintf(stderr, "%s: %s\n", prefix, message);
    else
        fprintf(stderr, "%s\n", message);
}

} // extern "C"
