// Thread-specific data. A thread's values are an array it gets from the
// heap on its first pthread_setspecific (freed with the thread); the main
// task has one of its own in the module's data, and the other tasks not
// started as threads (the sound engine's) share one. The destructors run
// when a thread ends (the runtime calls back), as POSIX has them: up to
// PTHREAD_DESTRUCTOR_ITERATIONS rounds while values remain.
#include "pthread_internal.h"

#include "lock.h"
#include "runtime/heap.h"
#include "runtime/thread.h"
#include "tasks.h"

#include <errno.h>

namespace {

bool keyUsed[PTHREAD_KEYS_MAX];
void (*keyDestructor[PTHREAD_KEYS_MAX])(void*);

void* mainValues[PTHREAD_KEYS_MAX];
void* otherValues[PTHREAD_KEYS_MAX];

void** foreignValues() {
    return _task_is_main() ? mainValues : otherValues;
}

void clearKey(_thread* thread, void* key) {
    if (thread->specific != nullptr)
        thread->specific[reinterpret_cast<uintptr_t>(key)] = nullptr;
}

void runDestructors(_thread* self) {
    void** values = self != nullptr ? self->specific : foreignValues();
    if (values == nullptr)
        return;
    for (int round = 0; round < PTHREAD_DESTRUCTOR_ITERATIONS; ++round) {
        bool ran = false;
        for (unsigned key = 0; key < PTHREAD_KEYS_MAX; ++key) {
            void (*destructor)(void*) = keyDestructor[key];
            void* value = values[key];
            if (!keyUsed[key] || destructor == nullptr || value == nullptr)
                continue;
            values[key] = nullptr;
            destructor(value);
            ran = true;
        }
        if (!ran)
            return;
    }
}

} // namespace

extern "C" {

void** _pthread_values(int create) {
    _thread* self = _thread_current();
    if (self == nullptr)
        return foreignValues();
    if (self->specific == nullptr && create)
        self->specific = static_cast<void**>(_calloc(PTHREAD_KEYS_MAX, sizeof(void*)));
    return self->specific;
}

int pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
    unsigned found = PTHREAD_KEYS_MAX;
    {
        runtime::CriticalSection lock;
        for (unsigned k = 0; k < PTHREAD_KEYS_MAX; ++k)
            if (!keyUsed[k]) {
                keyUsed[k] = true;
                keyDestructor[k] = destructor;
                found = k;
                break;
            }
    }
    if (found == PTHREAD_KEYS_MAX)
        return EAGAIN;
    // A key number used before starts again from null in every task.
    _thread_for_each(clearKey, reinterpret_cast<void*>(uintptr_t{found}));
    mainValues[found] = nullptr;
    otherValues[found] = nullptr;
    _thread_at_end = runDestructors;
    *key = found;
    return 0;
}

int pthread_key_delete(pthread_key_t key) {
    runtime::CriticalSection lock;
    if (key >= PTHREAD_KEYS_MAX || !keyUsed[key])
        return EINVAL;
    keyUsed[key] = false;
    keyDestructor[key] = nullptr;
    return 0;
}

void* pthread_getspecific(pthread_key_t key) {
    if (key >= PTHREAD_KEYS_MAX)
        return nullptr;
    void** values = _pthread_values(0);
    return values != nullptr ? values[key] : nullptr;
}

int pthread_setspecific(pthread_key_t key, const void* value) {
    if (key >= PTHREAD_KEYS_MAX || !keyUsed[key])
        return EINVAL;
    void** values = _pthread_values(1);
    if (values == nullptr)
        return ENOMEM;
    values[key] = const_cast<void*>(value);
    return 0;
}

} // extern "C"
