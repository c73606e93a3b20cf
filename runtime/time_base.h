// The module's time base: the kernel's tick count, which every clock and
// sleep of the C library counts in (runtime/kernel_clock.cpp), and the reads
// of the firmware's devices (runtime/device_read.cpp).
#pragma once

#include <stdint.h>

extern "C" {
// The kernel's tick count, carried past its 32-bit wrap.
uint64_t _kernel_ticks(void);
// Microseconds a tick, as the "clock" device says (10,000 without it).
uint32_t _tick_micros(void);
// Microseconds since the console started, a whole tick at a time.
uint64_t _monotonic_micros(void);
// The date: seconds since 1970-01-01 00:00 UTC and microseconds, a whole
// tick at a time; and the same in microseconds.
void _realtime(int64_t* seconds, uint32_t* micros);
int64_t _realtime_micros(void);
// Sleeps until the tick count has advanced by `ticks` (runtime/sleep.cpp).
void _sleep_ticks(uint64_t ticks);
// One read of the device `name`: open, read, close. The bytes read, or -1
// when the firmware has no such device or refuses the read.
int32_t _device_read(const char* name, void* buffer, uint32_t size);
}
