/*
 * The module's <time.h>: picolibc's declarations with a 32-bit time_t (the
 * toolchain defines _USE_LONG_TIME_T) and the runtime's clock, which counts
 * microseconds of kernel ticks. Only clock carries time; time, localtime and
 * mktime answer fixed values.
 */
#ifndef RUNTIME_TIME_H
#define RUNTIME_TIME_H

#define _CLOCKS_PER_SEC_ 1000000
#include_next <time.h>

#endif
