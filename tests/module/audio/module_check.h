// Checks inside the audio test modules. Each failed check is written to the
// serial line, which the simulator prints; the module's result is the number
// of failed checks.
#pragma once

#include <stdint.h>

void checkThat(bool ok, const char* what);
void checkEqual(int64_t actual, int64_t expected, const char* what);
void checkText(const char* actual, const char* expected, const char* what);
void note(const char* text);
int checkFailures();
