// times: hundredths of a second (CLK_TCK, as on Linux) since the console
// started. The kernel does not count a task's time, so the module's user
// time is all the time that passed; it has no children and no system time.
#include "time_base.h"

#include <sys/times.h>
#include <time.h>

extern "C" clock_t times(struct tms* buffer) {
    const clock_t now = static_cast<clock_t>(_monotonic_micros() / (1000000 / CLK_TCK));
    if (buffer != nullptr) {
        buffer->tms_utime = now;
        buffer->tms_stime = 0;
        buffer->tms_cutime = 0;
        buffer->tms_cstime = 0;
    }
    return now;
}
