/*
 * Records test checks for a module: each failed check bumps a file-local counter and writes a
 * "FAIL:" line to the serial port character by character, followed by a newline. checkFailures
 * returns that count, which a module's main can return as its result.
 */
#include "module_check.h"

#include <stdio.h>
#include <string.h>

extern "C" int serial_putc(int c);

namespace {

// Starts at zero as a static and is never reset, so the count covers every check since startup.
int failures;

void writeLine(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        serial_putc(*p);
    }
    serial_putc('\n');
}

} // namespace

void note(const char* text) {
    writeLine(text);
}

void checkThat(bool ok, const char* what) {
    if (!ok) {
        ++failures;
        char line[160];
        // snprintf truncates a longer description to fit the buffer rather than overflowing it.
        snprintf(line, sizeof line, "FAIL: %s", what);
        writeLine(line);
    }
}

void checkEqual(int64_t actual, int64_t expected, const char* what) {
    if (actual != expected) {
        ++failures;
        char line[200];
        snprintf(line, sizeof line, "FAIL: %s: %lld, expected %lld", what,
                 static_cast<long long>(actual), static_cast<long long>(expected));
        writeLine(line);
    }
}

void checkText(const char* actual, const char* expected, const char* what) {
    if (strcmp(actual, expected) != 0) {
        ++failures;
        char line[200];
        snprintf(line, sizeof line, "FAIL: %s: \"%s\", expected \"%s\"", what, actual, expected);
        writeLine(line);
    }
}

int checkFailures() {
    return failures;
}
