// POSIX threads: the runtime's threads (thread.cpp) running a start routine
// that gives a result. pthread_t is the thread's record; the tasks not
// started as threads (the main task, the sound engine's) are told apart by
// their kernel priority.
#include "pthread_internal.h"

#include "lock.h"
#include "runtime/exit_task.h"
#include "runtime/firmware.h"
#include "runtime/thread.h"
#include "tasks.h"

#include <errno.h>
#include <stdlib.h>

namespace {

constexpr uint8_t kSelf = 0xFF;
constexpr uint16_t kLongestDelay = 0xFFFF;

void startRoutine(void* arg) {
    _thread* self = _thread_current();
    pthread_exit(self->start(arg));
}

_thread* threadOf(pthread_t id) {
    auto* thread = reinterpret_cast<_thread*>(id);
    return _thread_is_known(thread) ? thread : nullptr;
}

} // namespace

extern "C" {

pthread_t _pthread_self(void) {
    if (_thread* self = _thread_current())
        return reinterpret_cast<pthread_t>(self);
    OS_TASK_INFO info;
    return OSTaskQuery(kSelf, &info) == 0 ? pthread_t{info.prio} + 1u : 0;
}

pthread_t pthread_self(void) {
    return _pthread_self();
}

int pthread_equal(pthread_t a, pthread_t b) {
    return a == b;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
    const size_t stack = attr != nullptr ? attr->__stacksize : 0;
    const bool detached = attr != nullptr && attr->__detachstate == PTHREAD_CREATE_DETACHED;
    if (start == nullptr || (attr != nullptr && stack != 0 && stack < PTHREAD_STACK_MIN))
        return EINVAL;
    // The routine is set before the task can run; a thread never runs
    // before its creator unless the creator waits.
    int why = 0;
    _thread* created = _thread_start(startRoutine, arg, -1, stack, &why);
    if (created == nullptr)
        return EAGAIN;
    created->start = start;
    if (detached)
        _thread_detach(created);
    *thread = reinterpret_cast<pthread_t>(created);
    return 0;
}

int pthread_join(pthread_t id, void** result) {
    _thread* thread = threadOf(id);
    if (thread == nullptr)
        return ESRCH;
    if (thread == _thread_current())
        return EDEADLK;
    {
        runtime::CriticalSection lock;
        if (thread->detached || thread->joining)
            return EINVAL;
        thread->joining = 1;
    }
    void* value = _thread_join(thread);
    if (result != nullptr)
        *result = value;
    return 0;
}

int pthread_detach(pthread_t id) {
    _thread* thread = threadOf(id);
    if (thread == nullptr)
        return ESRCH;
    {
        runtime::CriticalSection lock;
        if (thread->detached || thread->joining)
            return EINVAL;
    }
    _thread_detach(thread);
    return 0;
}

// On the main task the program goes on until its last thread has ended,
// then ends as exit(0) ends it. Another task not started as a thread (an
// audio callback's) cannot end: it sleeps until the module ends.
void pthread_exit(void* result) {
    if (_thread* self = _thread_current()) {
        self->result = result;
        _thread_end_self(self);
    }
    if (_thread_at_end != nullptr)
        _thread_at_end(nullptr);
    if (_task_is_main()) {
        while (_thread_any_running()) {
            OSTimeDly(1);
            _exit_if_asked();
        }
        exit(0);
    }
    for (;;)
        OSTimeDly(kLongestDelay);
}

} // extern "C"
