// Test modules report through the firmware's serial line, which the simulator
// copies to its standard error. Every line starts with "port: ".
#pragma once

extern "C" int serial_putc(int c);

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
