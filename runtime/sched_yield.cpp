// sched_yield. The kernel never shares time between tasks: each has a
// priority of its own, so there is no task of equal rank to give way to,
// and a thread that yields in a loop would keep every task below it from
// running for as long as it spins. Yielding therefore waits for the next
// kernel tick, which lets every lower task run meanwhile: a loop that polls
// a flag with sched_yield works, at a look a tick.
#include "runtime/exit_task.h"
#include "runtime/firmware.h"

#include <sched.h>

extern "C" int sched_yield(void) {
    OSTimeDly(1);
    // The main task leaves here when another task asked for the end.
    _exit_if_asked();
    return 0;
}
