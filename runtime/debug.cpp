// Text for the firmware's debug console, one byte a call of its serial service.
#include "runtime/debug.h"
#include "runtime/heap.h"

#include <stdio.h>

namespace {

constexpr int kStackText = 256;

void putBytes(const char* text, int length) {
    for (int i = 0; i < length; ++i)
        serial_putc(static_cast<unsigned char>(text[i]));
}

} // namespace

extern "C" {

int debug_vprintf(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return -1;
    char local[kStackText];
    char* text = length < kStackText ? local : static_cast<char*>(_malloc(size_t(length) + 1));
    if (text == nullptr) {
        // No room for the whole text: what fits on the stack still goes out.
        vsnprintf(local, sizeof local, format, args);
        putBytes(local, kStackText - 1);
        return kStackText - 1;
    }
    vsnprintf(text, size_t(length) + 1, format, args);
    putBytes(text, length);
    if (text != local)
        _free(text);
    return length;
}

int debug_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = debug_vprintf(format, args);
    va_end(args);
    return result;
}

} // extern "C"
