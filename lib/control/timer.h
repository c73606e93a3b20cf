/* Interval timers in clock units (10,000 per kernel tick). */
#ifndef VANDRO_CONTROL_TIMER_H
#define VANDRO_CONTROL_TIMER_H

#include <stdint.h>

/* The host's C library has POSIX timers under the same names; host builds of
   this library give ours C++ linkage so that both can be declared together. */
#if defined(__cplusplus) && defined(VANDRO_HOST_BUILD)
#define TIMER_API
#elif defined(__cplusplus)
#define TIMER_API extern "C"
#else
#define TIMER_API extern
#endif

typedef struct timer {
    uint32_t start; /* clock() at creation */
    uint32_t last;  /* clock() at creation or at the latest timer_delta */
} timer;

/* Null when the heap is exhausted; a null timer never advances. */
TIMER_API timer* timer_create(void);
TIMER_API void timer_delete(timer* inTimer);
TIMER_API uint32_t timer_delta(timer* inTimer);
TIMER_API uint32_t timer_total(timer* inTimer);

#endif
