// POSIX mutexes. An uncontended lock and unlock of a normal mutex cost no
// kernel call and no lookup of the caller: the lock word changes by the
// CPU's atomic swap, and only a task that finds the mutex held goes to sleep
// in its queue (a lock with three states, as futex-based mutexes have: free,
// held, held and perhaps waited for). Recursive and error-checking mutexes
// also record their holder.
#include "pthread_internal.h"

#include "runtime/thread.h"

#include <errno.h>

namespace {

constexpr unsigned kFree = 0;
constexpr unsigned kHeld = 1;
constexpr unsigned kWaited = 2; // held, and a task may sleep on it

// No task switch can split the swap: it is one instruction.
inline unsigned exchange(volatile unsigned* word, unsigned value) {
    unsigned old;
    asm volatile("swp %0, %2, [%1]" : "=&r"(old) : "r"(word), "r"(value) : "memory");
    return old;
}

bool recordsHolder(const pthread_mutex_t* mutex) {
    return mutex->__kind != PTHREAD_MUTEX_NORMAL;
}

enum class Wait { Forever, Try, Until };

// Waits for the mutex for ever, not at all, or until the deadline.
int acquire(pthread_mutex_t* mutex, Wait wait, const _pthread_deadline* deadline) {
    pthread_t self = 0;
    if (recordsHolder(mutex)) {
        self = _pthread_self();
        if (mutex->__owner == self) {
            if (mutex->__kind == PTHREAD_MUTEX_ERRORCHECK)
                return wait == Wait::Try ? EBUSY : EDEADLK;
            if (mutex->__count == ~0u)
                return EAGAIN;
            ++mutex->__count;
            return 0;
        }
    }
    if (exchange(&mutex->__state, kHeld) != kFree) {
        if (wait == Wait::Try) {
            // Put back what the swap changed: held stays held, and a mark of
            // waiters must not be lost. Freed in between: ours after all.
            if (exchange(&mutex->__state, kWaited) != kFree)
                return EBUSY;
        } else {
            // Marked as waited for: the holder's unlock will wake a sleeper.
            while (exchange(&mutex->__state, kWaited) != kFree) {
                uint32_t ticks = _WAIT_FOREVER;
                if (wait == Wait::Until) {
                    int error = 0;
                    ticks = _pthread_wait_ticks(*deadline, &error);
                    if (error != 0)
                        return error;
                    if (ticks == 0)
                        return ETIMEDOUT;
                }
                const int taken = _wait_take(&mutex->__sleepers, ticks, nullptr, nullptr);
                if (taken == _WAIT_NO_SEMAPHORE)
                    return EAGAIN;
                if (taken == _WAIT_RELEASED)
                    return EINVAL;
            }
        }
    }
    if (recordsHolder(mutex)) {
        mutex->__owner = self;
        mutex->__count = 0;
    }
    return 0;
}

} // namespace

extern "C" {

int pthread_mutexattr_init(pthread_mutexattr_t* attr) {
    attr->__kind = PTHREAD_MUTEX_DEFAULT;
    attr->__pshared = PTHREAD_PROCESS_PRIVATE;
    return 0;
}

int pthread_mutexattr_destroy(pthread_mutexattr_t* attr) {
    (void)attr;
    return 0;
}

int pthread_mutexattr_settype(pthread_mutexattr_t* attr, int kind) {
    if (kind != PTHREAD_MUTEX_NORMAL && kind != PTHREAD_MUTEX_RECURSIVE &&
        kind != PTHREAD_MUTEX_ERRORCHECK)
        return EINVAL;
    attr->__kind = kind;
    return 0;
}

int pthread_mutexattr_gettype(const pthread_mutexattr_t* attr, int* kind) {
    *kind = attr->__kind;
    return 0;
}

// The module is the only process: a mutex shared between processes is
// shared with nobody else, and works as a private one.
int pthread_mutexattr_setpshared(pthread_mutexattr_t* attr, int pshared) {
    if (pshared != PTHREAD_PROCESS_PRIVATE && pshared != PTHREAD_PROCESS_SHARED)
        return EINVAL;
    attr->__pshared = pshared;
    return 0;
}

int pthread_mutexattr_getpshared(const pthread_mutexattr_t* attr, int* pshared) {
    *pshared = attr->__pshared;
    return 0;
}

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attr) {
    mutex->__state = kFree;
    mutex->__owner = 0;
    mutex->__count = 0;
    mutex->__kind = attr != nullptr ? attr->__kind : PTHREAD_MUTEX_DEFAULT;
    _wait_init(&mutex->__sleepers, 0);
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t* mutex) {
    if (mutex->__state != kFree || mutex->__sleepers.first != nullptr)
        return EBUSY;
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    return acquire(mutex, Wait::Forever, nullptr);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    return acquire(mutex, Wait::Try, nullptr);
}

int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* abstime) {
    const _pthread_deadline deadline = _pthread_deadline_of(CLOCK_REALTIME, abstime);
    return acquire(mutex, Wait::Until, &deadline);
}

// A normal mutex may be unlocked by another task than the one that locked
// it, as glibc allows (some programs use one as a binary semaphore).
int pthread_mutex_unlock(pthread_mutex_t* mutex) {
    if (recordsHolder(mutex)) {
        if (mutex->__state == kFree || mutex->__owner != _pthread_self())
            return EPERM;
        if (mutex->__count > 0) {
            --mutex->__count;
            return 0;
        }
        mutex->__owner = 0;
    } else if (mutex->__state == kFree) {
        return EPERM;
    }
    if (exchange(&mutex->__state, kFree) == kWaited)
        _wait_give(&mutex->__sleepers);
    return 0;
}

} // extern "C"
