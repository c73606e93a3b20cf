// POSIX condition variables: a queue of waiters without a count. A waiter
// joins the queue before it releases the mutex (in _wait_take's hook), so
// that a signal sent once the mutex is free always finds it.
#include "pthread_internal.h"

#include "runtime/thread.h"

#include <errno.h>

namespace {

constexpr clockid_t kRealtime = CLOCK_REALTIME;
// picolibc's number for CLOCK_MONOTONIC, which its <time.h> shows only where
// it knows of the clock.
constexpr clockid_t kMonotonic = 4;

void releaseMutex(void* mutex) {
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex));
}

bool holds(pthread_mutex_t* mutex) {
    if (mutex->__kind == PTHREAD_MUTEX_NORMAL)
        return mutex->__state != 0;
    return mutex->__state != 0 && mutex->__owner == _pthread_self();
}

int wait(pthread_cond_t* cond, pthread_mutex_t* mutex, const _pthread_deadline* deadline) {
    if (!holds(mutex))
        return EPERM;
    uint32_t ticks = _WAIT_FOREVER;
    if (deadline != nullptr) {
        int error = 0;
        ticks = _pthread_wait_ticks(*deadline, &error);
        if (error != 0)
            return error;
        if (ticks == 0)
            return ETIMEDOUT;
    }
    // A recursive mutex held several times is released once, as POSIX's
    // implementations do; its count comes back with it.
    const unsigned count = mutex->__count;
    mutex->__count = 0;
    const int taken = _wait_take(&cond->__waiters, ticks, releaseMutex, mutex);
    if (taken == _WAIT_NO_SEMAPHORE) {
        mutex->__count = count;
        return EAGAIN;
    }
    pthread_mutex_lock(mutex);
    mutex->__count = count;
    if (taken != _WAIT_TIMED_OUT)
        return 0;
    // The wait may end before the time on a clock finer than the tick:
    // that counts as a spurious wake-up, after which the caller waits again.
    return deadline->reached(deadline->clock, deadline->abstime) ? ETIMEDOUT : 0;
}

} // namespace

extern "C" {

clockid_t _pthread_cond_clock(const pthread_cond_t* cond) {
    return cond->__monotonic ? kMonotonic : kRealtime;
}

int pthread_condattr_init(pthread_condattr_t* attr) {
    attr->__monotonic = 0;
    attr->__pshared = PTHREAD_PROCESS_PRIVATE;
    return 0;
}

int pthread_condattr_destroy(pthread_condattr_t* attr) {
    (void)attr;
    return 0;
}

int pthread_condattr_setclock(pthread_condattr_t* attr, clockid_t clock) {
    if (clock != kRealtime && clock != kMonotonic)
        return EINVAL;
    attr->__monotonic = clock == kMonotonic;
    return 0;
}

int pthread_condattr_getclock(const pthread_condattr_t* attr, clockid_t* clock) {
    *clock = attr->__monotonic ? kMonotonic : kRealtime;
    return 0;
}

int pthread_condattr_setpshared(pthread_condattr_t* attr, int pshared) {
    if (pshared != PTHREAD_PROCESS_PRIVATE && pshared != PTHREAD_PROCESS_SHARED)
        return EINVAL;
    attr->__pshared = pshared;
    return 0;
}

int pthread_condattr_getpshared(const pthread_condattr_t* attr, int* pshared) {
    *pshared = attr->__pshared;
    return 0;
}

int pthread_cond_init(pthread_cond_t* cond, const pthread_condattr_t* attr) {
    _wait_init(&cond->__waiters, 0);
    cond->__monotonic = attr != nullptr ? attr->__monotonic : 0;
    return 0;
}

int pthread_cond_destroy(pthread_cond_t* cond) {
    return cond->__waiters.first != nullptr ? EBUSY : 0;
}

int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex) {
    return wait(cond, mutex, nullptr);
}

int pthread_cond_timedwait(pthread_cond_t* cond, pthread_mutex_t* mutex,
                           const struct timespec* abstime) {
    const _pthread_deadline deadline = _pthread_deadline_of(_pthread_cond_clock(cond), abstime);
    return wait(cond, mutex, &deadline);
}

int pthread_cond_signal(pthread_cond_t* cond) {
    _wait_wake_one(&cond->__waiters);
    return 0;
}

int pthread_cond_broadcast(pthread_cond_t* cond) {
    _wait_wake_all(&cond->__waiters);
    return 0;
}

} // extern "C"
