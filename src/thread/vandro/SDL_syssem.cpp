/* SDL's semaphores: the runtime's queues of waiters (runtime/thread.h). */
#include "SDL_config.h"

#include "SDL_error.h"
#include "SDL_mutex.h"
#include "SDL_timer.h"

#include "SDL_syssem_c.h"
#include "SDL_systhread_c.h"

#include "runtime/heap.h"

int VANDRO_SemInit(SDL_semaphore* sem, Uint32 initial) {
    _wait_init(&sem->queue, initial);
    return 0;
}

int VANDRO_SemWait(SDL_semaphore* sem, Uint32 timeout) {
    if (sem == nullptr) {
        SDL_SetError("Passed a NULL semaphore");
        return -1;
    }
    // VANDRO_WAIT_FOREVER becomes the runtime's own forever value; any other timeout, 0 included,
    // is converted from milliseconds to kernel ticks.
    const Uint32 ticks = timeout == VANDRO_WAIT_FOREVER ? _WAIT_FOREVER : _thread_ms_to_ticks(timeout);
    switch (_wait_take(&sem->queue, ticks, nullptr, nullptr)) {
    case _WAIT_TAKEN:
        return 0;
    case _WAIT_TIMED_OUT:
        return SDL_MUTEX_TIMEDOUT;
    case _WAIT_NO_SEMAPHORE:
        SDL_SetError("No kernel semaphore left");
        return -1;
    // Any other result from the queue is reported as a destroyed semaphore, as when
    // VANDRO_SemRelease wakes the waiters; SDL_mutexP then returns -1 too.
    default:
        SDL_SetError("Semaphore destroyed");
        return -1;
    }
}

int VANDRO_SemPost(SDL_semaphore* sem) {
    if (sem == nullptr) {
        SDL_SetError("Passed a NULL semaphore");
        return -1;
    }
    _wait_give(&sem->queue);
    return 0;
}

void VANDRO_SemRelease(SDL_semaphore* sem) {
    _wait_release(&sem->queue);
}

// ---- SDL's interface ----

extern "C" {

// The record comes from the runtime's heap and must be given back through SDL_DestroySemaphore,
// which calls _free.
SDL_sem* SDL_CreateSemaphore(Uint32 initial_value) {
    auto* sem = static_cast<SDL_sem*>(_malloc(sizeof(SDL_sem)));
    if (sem == nullptr) {
        SDL_OutOfMemory();
        return nullptr;
    }
    VANDRO_SemInit(sem, initial_value);
    return sem;
}

void SDL_DestroySemaphore(SDL_sem* sem) {
    if (sem == nullptr)
        return;
    // The waiters are woken before the block is freed, so none still sleeps on freed memory.
    VANDRO_SemRelease(sem);
    _free(sem);
}

// With no unit available this returns SDL_MUTEX_TIMEDOUT, not -1.
int SDL_SemTryWait(SDL_sem* sem) {
    return VANDRO_SemWait(sem, 0);
}

int SDL_SemWaitTimeout(SDL_sem* sem, Uint32 timeout) {
    return VANDRO_SemWait(sem, timeout);
}

int SDL_SemWait(SDL_sem* sem) {
    return VANDRO_SemWait(sem, VANDRO_WAIT_FOREVER);
}

Uint32 SDL_SemValue(SDL_sem* sem) {
    // The count is read without a lock, so it may already be stale when returned; a null semaphore
    // gives 0.
    return sem != nullptr ? sem->queue.count : 0;
}

int SDL_SemPost(SDL_sem* sem) {
    return VANDRO_SemPost(sem);
}

} // extern "C"
