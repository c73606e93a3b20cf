// POSIX read-write locks over a mutex and two condition variables. Readers
// come first, as glibc's default has it: a reader waits only while a writer
// holds the lock, so a thread may take a read lock it already holds.
#include "pthread_internal.h"

#include <errno.h>

namespace {

// Holds the lock's inner mutex for one scope, so every field of the read-write lock is read and
// changed under it; the condition waits below give the mutex up while asleep and take it back
// before returning. Copying is deleted so that one lock is matched by exactly one unlock.
class Guard {
  public:
    explicit Guard(pthread_rwlock_t* lock) : lock_(lock) { pthread_mutex_lock(&lock_->__lock); }
    ~Guard() { pthread_mutex_unlock(&lock_->__lock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    pthread_rwlock_t* lock_;
};

// A caller that holds the write lock gets EDEADLK (or EBUSY on a try), since waiting for its own
// writer would never end. Only a holding writer makes a reader wait; writers queued on __writable
// do not.
int readLock(pthread_rwlock_t* lock, bool wait) {
    const pthread_t self = _pthread_self();
    Guard guard(lock);
    if (lock->__writer == self)
        return wait ? EDEADLK : EBUSY;
    while (lock->__writer != 0) {
        if (!wait)
            return EBUSY;
        pthread_cond_wait(&lock->__readable, &lock->__lock);
    }
    // The reader count stops at its largest value instead of wrapping to 0, which would make a
    // held lock look free.
    if (lock->__readers == ~0u)
        return EAGAIN;
    ++lock->__readers;
    return 0;
}

int writeLock(pthread_rwlock_t* lock, bool wait) {
    const pthread_t self = _pthread_self();
    Guard guard(lock);
    if (lock->__writer == self)
        return wait ? EDEADLK : EBUSY;
    // A try takes the lock only when there is no writer and no reader; the comma expression
    // records the caller as writer and returns 0.
    if (!wait)
        return lock->__writer != 0 || lock->__readers != 0 ? EBUSY : (lock->__writer = self, 0);
    // The count of sleeping writers tells unlock to signal __writable and makes destroy answer
    // EBUSY while any writer waits.
    ++lock->__writers_waiting;
    while (lock->__writer != 0 || lock->__readers != 0)
        pthread_cond_wait(&lock->__writable, &lock->__lock);
    --lock->__writers_waiting;
    lock->__writer = self;
    return 0;
}

} // namespace

extern "C" {

int pthread_rwlockattr_init(pthread_rwlockattr_t* attr) {
    attr->__pshared = PTHREAD_PROCESS_PRIVATE;
    return 0;
}

int pthread_rwlockattr_destroy(pthread_rwlockattr_t* attr) {
    (void)attr;
    return 0;
}

int pthread_rwlock_init(pthread_rwlock_t* lock, const pthread_rwlockattr_t* attr) {
    (void)attr;
    pthread_mutex_init(&lock->__lock, nullptr);
    pthread_cond_init(&lock->__readable, nullptr);
    pthread_cond_init(&lock->__writable, nullptr);
    lock->__readers = 0;
    lock->__writers_waiting = 0;
    lock->__writer = 0;
    return 0;
}

int pthread_rwlock_destroy(pthread_rwlock_t* lock) {
    Guard guard(lock);
    return lock->__writer != 0 || lock->__readers != 0 || lock->__writers_waiting != 0 ? EBUSY : 0;
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    return readLock(lock, true);
}

int pthread_rwlock_tryrdlock(pthread_rwlock_t* lock) {
    return readLock(lock, false);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    return writeLock(lock, true);
}

int pthread_rwlock_trywrlock(pthread_rwlock_t* lock) {
    return writeLock(lock, false);
}

// The caller's write lock is released first, waking all readers. Otherwise one read hold is
// dropped, without checking that the caller has one. For example, with two readers the first
// unlock leaves one and signals nobody, and the second reaches 0 and wakes one waiting writer.
int pthread_rwlock_unlock(pthread_rwlock_t* lock) {
    Guard guard(lock);
    if (lock->__writer != 0 && lock->__writer == _pthread_self()) {
        lock->__writer = 0;
        pthread_cond_broadcast(&lock->__readable);
    } else if (lock->__readers > 0) {
        --lock->__readers;
    } else {
        return EPERM;
    }
    if (lock->__readers == 0 && lock->__writers_waiting != 0)
        pthread_cond_signal(&lock->__writable);
    return 0;
}

} // extern "C"
