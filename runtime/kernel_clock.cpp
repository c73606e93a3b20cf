// The module's clocks. The kernel's tick count is their one time base: the
// monotonic clock counts the ticks since the console started, and the wall
// clock carries on with them from the date the firmware's "clock" device
// gives at the first reading. Every clock thus advances a whole tick at a
// time, and a sleep, which ends at a tick (runtime/sleep.cpp), measures on
// every clock what it slept.
#include "lock.h"
#include "runtime/firmware.h"
#include "time_base.h"

namespace {

// Without the device (a firmware that does not know it): ticks of 10 ms, as
// the port counts them, and 2024-01-01 00:00 UTC at the first reading.
constexpr uint32_t kDefaultTickMicros = 10000;
constexpr int64_t kDefaultDateMicros = 1704067200LL * 1000000;

// The device's record (simulator/README.md, Devices).
struct ClockRecord {
    int64_t seconds;
    uint32_t micros;
    uint32_t ticks; // the kernel's tick count at that date
    uint32_t tickMicros;
    uint32_t reserved;
};
static_assert(sizeof(ClockRecord) == 24, "the device's record");

uint32_t _time_last_ticks;
uint32_t _time_wraps;
volatile bool _time_known;
uint32_t _time_tick_micros;
// The date at the extended tick count 0, whole seconds and the rest, so that
// a reading divides only the time since start-up (small) and not the date.
int64_t _time_epoch_seconds;
uint32_t _time_epoch_micros;

// Reads the device once. Two tasks that both find the clock unknown read it
// both, and agree: the date follows the ticks exactly.
void learn() {
    ClockRecord record;
    uint32_t tickMicros = kDefaultTickMicros;
    int64_t dateMicros = kDefaultDateMicros;
    const bool known = _device_read("clock", &record, sizeof record) == sizeof record &&
                       record.tickMicros != 0 && record.micros < 1000000;
    const uint64_t now = _kernel_ticks();
    uint64_t at = now;
    if (known) {
        tickMicros = record.tickMicros;
        dateMicros = record.seconds * 1000000 + record.micros;
        // The record's tick count on the extended count: a tick may have
        // come between the read and now.
        at = now - static_cast<uint32_t>(static_cast<uint32_t>(now) - record.ticks);
    }
    const int64_t epoch = dateMicros - static_cast<int64_t>(at * tickMicros);
    int64_t seconds = epoch / 1000000;
    int64_t rest = epoch % 1000000;
    if (rest < 0) {
        rest += 1000000;
        --seconds;
    }
    runtime::CriticalSection lock;
    _time_tick_micros = tickMicros;
    _time_epoch_seconds = seconds;
    _time_epoch_micros = static_cast<uint32_t>(rest);
    _time_known = true;
}

inline void known() {
    if (!_time_known)
        learn();
}

} // namespace

extern "C" {

// Every task reads the time: the reading and the count of wraps are one step,
// or a task preempted in between would count a wrap twice.
uint64_t _kernel_ticks(void) {
    runtime::CriticalSection lock;
    const uint32_t ticks = OSTimeGet();
    if (ticks < _time_last_ticks)
        ++_time_wraps;
    _time_last_ticks = ticks;
    return static_cast<uint64_t>(_time_wraps) << 32 | ticks;
}

uint32_t _tick_micros(void) {
    known();
    return _time_tick_micros;
}

uint64_t _monotonic_micros(void) {
    known();
    return _kernel_ticks() * _time_tick_micros;
}

void _realtime(int64_t* seconds, uint32_t* micros) {
    known();
    const uint64_t since = _kernel_ticks() * _time_tick_micros;
    uint32_t rest = _time_epoch_micros + static_cast<uint32_t>(since % 1000000);
    int64_t whole = _time_epoch_seconds + static_cast<int64_t>(since / 1000000);
    if (rest >= 1000000) {
        rest -= 1000000;
        ++whole;
    }
    *seconds = whole;
    *micros = rest;
}

int64_t _realtime_micros(void) {
    int64_t seconds;
    uint32_t micros;
    _realtime(&seconds, &micros);
    return seconds * 1000000 + micros;
}

} // extern "C"
