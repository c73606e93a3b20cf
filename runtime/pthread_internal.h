// What the POSIX threads' files share: who the caller is, and how long a
// wait until an absolute time lasts in kernel ticks.
#pragma once

#include <pthread.h>
#include <stdint.h>
#include <time.h>

extern "C" {

// The caller's pthread_t: its thread's record, or, on a task not started as
// a thread, its kernel priority plus one (never a record's address).
pthread_t _pthread_self(void);

// Kernel ticks from now until `abstime` on `clock`, rounded up; 0 when it
// has passed. EINVAL in *error for a time with nanoseconds out of range.
uint32_t _pthread_ticks_until(clockid_t clock, const struct timespec* abstime, int* error);

// Whether `abstime` on `clock` has come.
int _pthread_time_reached(clockid_t clock, const struct timespec* abstime);

// A time-out, as the calls that take one hand it to the waits they share
// with the calls that take none: through pointers, so that a program that
// never waits with a time-out links nothing that reads a clock.
struct _pthread_deadline {
    clockid_t clock;
    const struct timespec* abstime;
    uint32_t (*ticksUntil)(clockid_t clock, const struct timespec* abstime, int* error);
    int (*reached)(clockid_t clock, const struct timespec* abstime);
};

inline _pthread_deadline _pthread_deadline_of(clockid_t clock, const struct timespec* abstime) {
    return {clock, abstime, _pthread_ticks_until, _pthread_time_reached};
}

// The ticks a wait until the deadline lasts (at least one while the time
// has not come on a clock finer than the tick); 0 with *error 0 when the time
// has come, 0 with EINVAL for a time out of range.
inline uint32_t _pthread_wait_ticks(const _pthread_deadline& deadline, int* error) {
    const uint32_t ticks = deadline.ticksUntil(deadline.clock, deadline.abstime, error);
    if (ticks != 0 || *error != 0 || deadline.reached(deadline.clock, deadline.abstime))
        return ticks;
    return 1;
}

// The key values of the calling task; created for a thread on first use
// (null when the heap is full and `create`), static for other tasks.
void** _pthread_values(int create);

// The clock a condition variable measures its time-outs on.
clockid_t _pthread_cond_clock(const pthread_cond_t* cond);

} // extern "C"
