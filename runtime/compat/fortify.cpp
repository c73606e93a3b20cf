// The checked ("_chk") variants of copying and formatting that a desktop C
// library's fortified headers substitute for the plain calls. Each receives
// the size of the destination as the compiler knew it and ends the module on
// an overflow, as the desktop library would.
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {

[[noreturn]] void __chk_fail(void) {
    abort();
}

void* __memcpy_chk(void* dest, const void* src, size_t len, size_t destlen) {
    if (destlen < len) {
        __chk_fail();
    }
    return memcpy(dest, src, len);
}

void* __memmove_chk(void* dest, const void* src, size_t len, size_t destlen) {
    if (destlen < len) {
        __chk_fail();
    }
    return memmove(dest, src, len);
}

void* __memset_chk(void* dest, int c, size_t len, size_t destlen) {
    if (destlen < len) {
        __chk_fail();
    }
    return memset(dest, c, len);
}

char* __strcpy_chk(char* dest, const char* src, size_t destlen) {
    size_t len = strlen(src);
    if (len >= destlen) {
        __chk_fail();
    }
    return static_cast<char*>(memcpy(dest, src, len + 1));
}

int __vsnprintf_chk(char* s, size_t maxlen, int, size_t slen, const char* format, va_list args) {
    if (slen < maxlen) {
        __chk_fail();
    }
    return vsnprintf(s, maxlen, format, args);
}

int __snprintf_chk(char* s, size_t maxlen, int flag, size_t slen, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = __vsnprintf_chk(s, maxlen, flag, slen, format, args);
    va_end(args);
    return result;
}

// slen is (size_t)-1 when the compiler did not know the destination's size.
int __vsprintf_chk(char* s, int, size_t slen, const char* format, va_list args) {
    if (slen == 0) {
        __chk_fail();
    }
    if (slen > INT32_MAX) {
        return vsprintf(s, format, args);
    }
    int result = vsnprintf(s, slen, format, args);
    if (result >= 0 && static_cast<size_t>(result) >= slen) {
        __chk_fail();
    }
    return result;
}

int __sprintf_chk(char* s, int flag, size_t slen, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = __vsprintf_chk(s, flag, slen, format, args);
    va_end(args);
    return result;
}

int __vfprintf_chk(FILE* stream, int, const char* format, va_list args) {
    return vfprintf(stream, format, args);
}

int __fprintf_chk(FILE* stream, int flag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = __vfprintf_chk(stream, flag, format, args);
    va_end(args);
    return result;
}

}  // extern "C"
