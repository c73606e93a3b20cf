/*
 * The module's <sched.h>: picolibc's, and sched_yield, which picolibc
 * declares only where it knows of threads (runtime/sched_yield.cpp).
 */
#ifndef RUNTIME_SCHED_H
#define RUNTIME_SCHED_H

#include_next <sched.h>

#ifdef __cplusplus
extern "C" {
#endif

int sched_yield(void);

#ifdef __cplusplus
}
#endif

#endif
