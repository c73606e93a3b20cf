/*
 * Splits a benchmark's file name into its work and its count. The base name runs from the last
 * slash or backslash up to its first dot and must hold two dashes. The text between the first and
 * last dash is <what>, and only digits may follow the last.
 */
#include "bench_name.h"

#include <string.h>

bool benchName(const char* path, char* what, size_t size, uint32_t* count) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; p++) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    const char* end = strchr(base, '.');
    if (end == nullptr) {
        end = base + strlen(base);
    }
    const char* first = static_cast<const char*>(memchr(base, '-', static_cast<size_t>(end - base)));
    const char* last = nullptr;
    for (const char* p = base; p < end; p++) {
        if (*p == '-') {
            last = p;
        }
    }
    // For "port-blit-300.app", first and last bound "blit", which is 4 bytes, so size must be at
    // least 5 to leave room for the terminator.
    if (first == nullptr || last == first || last + 1 == end ||
        static_cast<size_t>(last - first - 1) >= size) {
        return false;
    }
    uint32_t n = 0;
    for (const char* p = last + 1; p < end; p++) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        n = n * 10 + static_cast<uint32_t>(*p - '0');
    }
    memcpy(what, first + 1, static_cast<size_t>(last - first - 1));
    what[last - first - 1] = '\0';
    *count = n;
    return true;
}
