/* What bench_time measures: a number of calls of one time function, both
   named by the module's file name, "WHAT_COUNT.app" (gettimeofday_1000,
   nanosleep_1000, clock_gettime_0...). The result is the number of calls made,
   modulo 256; a name it does not know gives 255. */
#define _DEFAULT_SOURCE 1
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

int main(int argc, char** argv) {
    (void)argc;
    const char* name = strrchr(argv[0], '\\');
    name = name != NULL ? name + 1 : argv[0];
    const char* cut = strrchr(name, '_');
    if (cut == NULL)
        return 255;
    const long count = strtol(cut + 1, NULL, 10);
    const size_t length = (size_t)(cut - name);
    long made = 0;
    if (length == 12 && strncmp(name, "gettimeofday", length) == 0) {
        struct timeval tv;
        for (; made < count; ++made)
            gettimeofday(&tv, NULL);
    } else if (length == 13 && strncmp(name, "clock_gettime", length) == 0) {
        struct timespec ts;
        for (; made < count; ++made)
            clock_gettime(CLOCK_MONOTONIC, &ts);
    } else if (length == 9 && strncmp(name, "nanosleep", length) == 0) {
        const struct timespec tick = {0, 1000000}; /* 1 ms: a tick's sleep */
        for (; made < count; ++made)
            nanosleep(&tick, NULL);
    } else {
        return 255;
    }
    return (int)(made % 256);
}
