// POSIX semaphores: a count and its queue of waiters (runtime/thread.h).
// Each call answers as POSIX has it, with -1 and errno.
#include "pthread_internal.h"

#include "runtime/thread.h"

#include <errno.h>
#include <semaphore.h>

namespace {

int fail(int error) {
    errno = error;
    return -1;
}

int answer(int taken) {
    switch (taken) {
    case _WAIT_TAKEN:
        return 0;
    case _WAIT_TIMED_OUT:
        return fail(ETIMEDOUT);
    case _WAIT_NO_SEMAPHORE:
        return fail(EAGAIN);
    default: // destroyed while we waited
        return fail(EINVAL);
    }
}

} // namespace

extern "C" {

// The module is the only process: a semaphore shared between processes is
// shared with nobody else, and works as a private one.
int sem_init(sem_t* sem, int pshared, unsigned value) {
    (void)pshared;
    if (value > SEM_VALUE_MAX)
        return fail(EINVAL);
    _wait_init(&sem->__queue, value);
    return 0;
}

int sem_destroy(sem_t* sem) {
    if (sem->__queue.first != nullptr)
        return fail(EBUSY);
    return 0;
}

int sem_wait(sem_t* sem) {
    return answer(_wait_take(&sem->__queue, _WAIT_FOREVER, nullptr, nullptr));
}

int sem_trywait(sem_t* sem) {
    const int taken = _wait_take(&sem->__queue, 0, nullptr, nullptr);
    return taken == _WAIT_TIMED_OUT ? fail(EAGAIN) : answer(taken);
}

// A unit there is taken whatever the time says; the time is checked only
// when the call has to wait.
int sem_timedwait(sem_t* sem, const struct timespec* abstime) {
    for (;;) {
        const int tried = _wait_take(&sem->__queue, 0, nullptr, nullptr);
        if (tried != _WAIT_TIMED_OUT)
            return answer(tried);
        int error = 0;
        const uint32_t ticks =
            _pthread_wait_ticks(_pthread_deadline_of(CLOCK_REALTIME, abstime), &error);
        if (error != 0)
            return fail(error);
        if (ticks == 0)
            return fail(ETIMEDOUT);
        const int taken = _wait_take(&sem->__queue, ticks, nullptr, nullptr);
        if (taken != _WAIT_TIMED_OUT)
            return answer(taken);
        // Ended before the time on a clock finer than the tick: wait on.
        if (_pthread_time_reached(CLOCK_REALTIME, abstime))
            return fail(ETIMEDOUT);
    }
}

int sem_post(sem_t* sem) {
    if (sem->__queue.count >= SEM_VALUE_MAX)
        return fail(EOVERFLOW);
    _wait_give(&sem->__queue);
    return 0;
}

// While tasks wait the count is 0, which POSIX allows.
int sem_getvalue(sem_t* sem, int* value) {
    *value = static_cast<int>(sem->__queue.count);
    return 0;
}

sem_t* sem_open(const char* name, int flags, ...) {
    (void)name;
    (void)flags;
    errno = ENOSYS;
    return SEM_FAILED;
}

int sem_close(sem_t* sem) {
    (void)sem;
    return fail(ENOSYS);
}

int sem_unlink(const char* name) {
    (void)name;
    return fail(ENOSYS);
}

} // extern "C"
