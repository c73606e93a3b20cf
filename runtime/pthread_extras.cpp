// Spin locks, thread names, signals to a thread, a thread's scheduling and
// cancellation, which this runtime does not build.
#include "pthread_internal.h"
#include "runtime/thread.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>

#include "lock.h"

namespace {

// A task not started as a thread has a small number (its priority plus one);
// a thread's number is its record's address.
constexpr pthread_t kLastTaskNumber = 256;

bool exists(pthread_t thread) {
    if (thread == _pthread_self() || (thread != 0 && thread <= kLastTaskNumber))
        return true;
    return _thread_is_known(reinterpret_cast<const _thread*>(thread)) != 0;
}

// Names as Linux keeps them: up to 15 bytes, for as many threads as the
// table holds.
constexpr size_t kNameSize = 16;
constexpr int kNamed = 16;
struct Name {
    pthread_t thread;
    char text[kNameSize];
};
Name _thread_names[kNamed];

Name* nameOf(pthread_t thread, bool add) {
    Name* free = nullptr;
    for (Name& name : _thread_names) {
        if (name.thread == thread)
            return &name;
        if (name.thread == 0 && free == nullptr)
            free = &name;
        else if (name.thread != 0 && !exists(name.thread))
            name.thread = 0;
    }
    if (add && free != nullptr)
        free->thread = thread;
    return add ? free : nullptr;
}

int _cancel_state = PTHREAD_CANCEL_ENABLE;
int _cancel_type = PTHREAD_CANCEL_DEFERRED;

} // namespace

extern "C" {

int pthread_spin_init(pthread_spinlock_t* lock, int pshared) {
    (void)pshared;
    *lock = 0;
    return 0;
}

int pthread_spin_destroy(pthread_spinlock_t* lock) {
    return *lock != 0 ? EBUSY : 0;
}

int pthread_spin_trylock(pthread_spinlock_t* lock) {
    runtime::CriticalSection section;
    if (*lock != 0)
        return EBUSY;
    *lock = 1;
    return 0;
}

// The kernel runs the highest task that is ready: a spinning task would keep
// the holder from ever running, so each failed try waits a tick.
int pthread_spin_lock(pthread_spinlock_t* lock) {
    while (pthread_spin_trylock(lock) != 0)
        sched_yield();
    return 0;
}

int pthread_spin_unlock(pthread_spinlock_t* lock) {
    *lock = 0;
    return 0;
}

int pthread_setname_np(pthread_t thread, const char* name) {
    if (strlen(name) >= kNameSize)
        return ERANGE;
    if (!exists(thread))
        return ESRCH;
    runtime::CriticalSection section;
    Name* slot = nameOf(thread, true);
    if (slot == nullptr)
        return ENOMEM;
    strcpy(slot->text, name);
    return 0;
}

int pthread_getname_np(pthread_t thread, char* name, size_t size) {
    if (!exists(thread))
        return ESRCH;
    runtime::CriticalSection section;
    const Name* slot = nameOf(thread, false);
    const char* text = slot != nullptr ? slot->text : "";
    if (strlen(text) >= size)
        return ERANGE;
    strcpy(name, text);
    return 0;
}

// A signal is the process's: only the calling thread can take one here.
int pthread_kill(pthread_t thread, int sig) {
    if (sig < 0 || sig >= NSIG)
        return EINVAL;
    if (!exists(thread))
        return ESRCH;
    if (sig == 0)
        return 0;
    if (thread != _pthread_self())
        return ENOSYS;
    return raise(sig) == 0 ? 0 : errno;
}

int pthread_setschedparam(pthread_t thread, int policy, const struct sched_param* param) {
    if (!exists(thread))
        return ESRCH;
    if (policy == SCHED_FIFO || policy == SCHED_RR)
        return EPERM;
    if (policy != SCHED_OTHER || param->sched_priority != 0)
        return EINVAL;
    return 0;
}

int pthread_getschedparam(pthread_t thread, int* policy, struct sched_param* param) {
    if (!exists(thread))
        return ESRCH;
    *policy = SCHED_OTHER;
    param->sched_priority = 0;
    return 0;
}

int pthread_setschedprio(pthread_t thread, int priority) {
    struct sched_param param;
    param.sched_priority = priority;
    return pthread_setschedparam(thread, SCHED_OTHER, &param);
}

int pthread_cancel(pthread_t thread) {
    if (!exists(thread))
        return ESRCH;
    return ENOSYS;
}

int pthread_setcancelstate(int state, int* old) {
    if (state != PTHREAD_CANCEL_ENABLE && state != PTHREAD_CANCEL_DISABLE)
        return EINVAL;
    if (old != nullptr)
        *old = _cancel_state;
    _cancel_state = state;
    return 0;
}

int pthread_setcanceltype(int type, int* old) {
    if (type != PTHREAD_CANCEL_DEFERRED && type != PTHREAD_CANCEL_ASYNCHRONOUS)
        return EINVAL;
    if (old != nullptr)
        *old = _cancel_type;
    _cancel_type = type;
    return 0;
}

// No request can be pending.
void pthread_testcancel(void) {}

} // extern "C"
