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

// The key values of the calling task; created for a thread on first use
// (null when the heap is full and `create`), static for other tasks.
void** _pthread_values(int create);

// The clock a condition variable measures its time-outs on.
clockid_t _pthread_cond_clock(const pthread_cond_t* cond);

} // extern "C"
