#include "timer.h"

#include <time.h>

#include "runtime/heap.h"

// clock() counts modulo 2^32, so plain unsigned differences stay right across
// its wrap for any interval shorter than a full turn.
static uint32_t now() {
    return static_cast<uint32_t>(clock());
}

TIMER_API timer* timer_create(void) {
    timer* t = static_cast<timer*>(_malloc(sizeof(timer)));
    if (t == nullptr) {
        return nullptr;
    }
    t->start = now();
    t->last = t->start;
    return t;
}

TIMER_API void timer_delete(timer* inTimer) {
    if (inTimer != nullptr) {
        _free(inTimer);
    }
}

TIMER_API uint32_t timer_delta(timer* inTimer) {
    if (inTimer == nullptr) {
        return 0;
    }
    uint32_t reading = now();
    uint32_t delta = reading - inTimer->last;
    inTimer->last = reading;
    return delta;
}

TIMER_API uint32_t timer_total(timer* inTimer) {
    if (inTimer == nullptr) {
        return 0;
    }
    return now() - inTimer->start;
}
