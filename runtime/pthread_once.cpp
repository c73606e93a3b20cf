// pthread_once: the first caller runs the routine; any other caller that
// comes meanwhile waits until it has returned. The waiters of every once
// share one queue: a routine that ends wakes them all, and each looks at its
// own once again.
#include "lock.h"
#include "runtime/firmware.h"
#include "runtime/thread.h"

#include <pthread.h>

namespace {

constexpr int kNotRun = 0;
constexpr int kRunning = 1;
constexpr int kDone = 2;

_wait_queue onceWaiters;

} // namespace

extern "C" {

int pthread_once(pthread_once_t* once, void (*init)(void)) {
    for (;;) {
        {
            runtime::CriticalSection lock;
            if (*once == kDone)
                return 0;
            if (*once == kNotRun) {
                *once = kRunning;
                break;
            }
        }
        // The routine runs on another task: waiting lets it go on, whatever
        // its priority. Its end may come between the look above and the
        // wait, so the wait lasts a tick at most before the next look.
        if (_wait_take(&onceWaiters, 1, nullptr, nullptr) == _WAIT_NO_SEMAPHORE)
            OSTimeDly(1);
    }
    init();
    {
        runtime::CriticalSection lock;
        *once = kDone;
    }
    _wait_wake_all(&onceWaiters);
    return 0;
}

} // extern "C"
