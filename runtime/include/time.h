/*
 * The module's <time.h>: picolibc's declarations, with a 64-bit time_t as
 * picolibc and the C++ library are built with, and the runtime's clocks and
 * sleeps. The kernel's tick (10 ms) is the one time base: clock counts
 * CLOCKS_PER_SEC (1,000,000) a second in steps of a tick; CLOCK_REALTIME
 * (and time, gettimeofday) is the date the firmware's "clock" device gives,
 * carried on with the ticks, and CLOCK_MONOTONIC the time since the console
 * started, both a tick at a time (clock_getres says so); sleeps are rounded
 * up to whole ticks (runtime/sleep.cpp). times counts CLK_TCK, 100 a second,
 * as on Linux. localtime, mktime, strftime and the rest are picolibc's: with
 * TZ unset the local time is UTC; TZ in POSIX's form ("CET-1CEST,M3.5.0,
 * M10.5.0/3") is honoured, zone names ("Europe/Paris") are not known.
 */
#ifndef RUNTIME_TIME_H
#define RUNTIME_TIME_H

#define _CLOCKS_PER_SEC_ 1000000
#define CLK_TCK 100
/* The runtime's clocks: the monotonic one, and sleeps on a chosen clock. */
#ifndef _POSIX_MONOTONIC_CLOCK
#define _POSIX_MONOTONIC_CLOCK 200809L
#endif
#ifndef _POSIX_CLOCK_SELECTION
#define _POSIX_CLOCK_SELECTION 200809L
#endif
#include_next <time.h>
/* picolibc's <machine/time.h> sets 100 for ARM over the value above. */
#undef _CLOCKS_PER_SEC_
#define _CLOCKS_PER_SEC_ 1000000

#ifdef __cplusplus
extern "C" {
#endif

#if __POSIX_VISIBLE
int clock_gettime(clockid_t clock_id, struct timespec* tp);
int clock_getres(clockid_t clock_id, struct timespec* res);
int clock_settime(clockid_t clock_id, const struct timespec* tp);
int nanosleep(const struct timespec* request, struct timespec* remaining);
#endif

#ifndef TIME_UTC
#define TIME_UTC 1
#endif
int timespec_get(struct timespec* ts, int base);

#ifdef __cplusplus
}
#endif

#endif
