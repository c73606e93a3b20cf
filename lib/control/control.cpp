/*
 * Tracks key levels from the firmware: control_poll moves the latest reading into the previous
 * slot, reads a new one and ages each key's duration, and control_check compares the two readings
 * for one key. control_init must run first to seed both readings and the timer; control_lock
 * freezes both polling and checks until the added time has elapsed.
 */
#include "control.h"

#include <stdint.h>
#include <time.h>

#include "runtime/firmware.h"

extern "C" {
KEY_STATUS _control_status[2];
uint32_t _control_duration[32];
uint32_t _control_repeat = 250000;
timer* _control_timer;
uint32_t _control_lock;
}

// Stands in when the heap cannot give control_init its timer: without one the
// elapsed time would always read 0 and the start-up lock would never run out.
static timer fallbackTimer;

static uint32_t saturatingAdd(uint32_t a, uint32_t b) {
    uint32_t sum = a + b;
    // A wrapped sum is smaller than a, e.g. 0xFFFFFFF0 plus 0x20 gives 0x10, so it is clamped.
    return sum < a ? UINT32_MAX : sum;
}

static timer* startTimer() {
    timer* t = timer_create();
    if (t == nullptr) {
        t = &fallbackTimer;
        t->start = static_cast<uint32_t>(clock());
        t->last = t->start;
    }
    return t;
}

extern "C" void control_init(void) {
    kbd_get_status(&_control_status[0]);
    // Both slots are equal, so the first check reports no change.
    _control_status[1] = _control_status[0];
    _control_lock = 0;
    _control_timer = startTimer();
}

extern "C" void control_term(void) {
    if (_control_timer != &fallbackTimer) {
        timer_delete(_control_timer);
    }
    _control_timer = nullptr;
}

static void updateDurations(uint32_t elapsed) {
    uint32_t changes = _control_status[0].status ^ _control_status[1].status;
    for (uint32_t i = 0; i < 32; i++) {
        if (changes & (UINT32_C(1) << i)) {
            _control_duration[i] = 0;
        } else if (_control_duration[i] < _control_repeat) {
            _control_duration[i] = saturatingAdd(_control_duration[i], elapsed);
        }
    }
}

extern "C" void control_poll(void) {
    uint32_t elapsed = timer_delta(_control_timer);
    // A lock of 300 with 100 elapsed leaves 200 and keeps the old readings; once elapsed reaches
    // the lock, polling resumes.
    if (elapsed < _control_lock) {
        _control_lock -= elapsed;
        return;
    }
    _control_status[1] = _control_status[0];
    kbd_get_status(&_control_status[0]);
    _control_lock = 0;
    updateDurations(elapsed);
}

extern "C" control_state control_check(uint32_t inControl) {
    control_state state = {0, 0, 0};
    if (_control_lock != 0 || inControl >= 32) {
        return state;
    }
    uint32_t mask = UINT32_C(1) << inControl;
    state.changed = ((_control_status[0].status ^ _control_status[1].status) & mask) != 0;
    state.pressed = (_control_status[0].status & mask) != 0;
    state.repeat =
        state.pressed && (state.changed || _control_duration[inControl] >= _control_repeat);
    return state;
}

extern "C" void control_lock(uint32_t inDuration) {
    _control_lock = saturatingAdd(_control_lock, inDuration);
}
