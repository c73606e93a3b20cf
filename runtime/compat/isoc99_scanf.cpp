// The desktop C library's name for sscanf with C99 conversions, which the
// module's C library gives under the plain name.
#include <stdarg.h>
#include <stdio.h>

extern "C" int __isoc99_sscanf(const char* str, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = vsscanf(str, format, args);
    va_end(args);
    return result;
}
