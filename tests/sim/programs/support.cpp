/*
 * Supplies the shared test bookkeeping and the byte-by-byte memcpy and memset that bare modules
 * lack. check and checkEqual print a line per check and count failures in the global that AppMain
 * returns. scenarioName turns the module's path into the scenario name a program branches on.
 */
#include "firmware.h"

int failures = 0;

extern "C" void* memcpy(void* to, const void* from, u32 n) {
    u8* t = static_cast<u8*>(to);
    const u8* f = static_cast<const u8*>(from);
    while (n--)
        *t++ = *f++;
    return to;
}

extern "C" void* memset(void* to, int value, u32 n) {
    u8* t = static_cast<u8*>(to);
    while (n--)
        *t++ = static_cast<u8>(value);
    return to;
}

extern "C" int DLLMain(void) {
    return 0;
}

void check(bool passed, const char* name) {
    if (passed) {
        printf("ok %s\n", name);
    } else {
        printf("FAIL %s\n", name);
        ++failures;
    }
}

void checkEqual(u32 got, u32 want, const char* name) {
    if (got == want) {
        printf("ok %s\n", name);
    } else {
        printf("FAIL %s: got %u (0x%x), want %u (0x%x)\n", name, got, got, want, want);
        ++failures;
    }
}

bool sameText(const char* a, const char* b) {
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

u32 textLength(const char* text) {
    u32 n = 0;
    while (text[n])
        ++n;
    return n;
}

// Keeps the text after the last backslash or slash, up to its first dot, capped at 63 characters.
// For example, A:\GAME\locked.app gives "locked". The result lives in a static buffer that the
// next call overwrites.
const char* scenarioName(const u16* path) {
    static char name[64];
    const char* full = __to_locale_ansi(path);
    const char* start = full;
    for (const char* p = full; *p; ++p)
        if (*p == '\\' || *p == '/')
            start = p + 1;
    u32 n = 0;
    while (start[n] && start[n] != '.' && n < sizeof name - 1) {
        name[n] = start[n];
        ++n;
    }
    name[n] = 0;
    return name;
}
