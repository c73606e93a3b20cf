/* SDL's mutexes, recursive. SDL's event queue takes one at every poll, so an
   uncontended lock and unlock cost no kernel call: the lock word changes by
   the CPU's atomic swap, and only a task that finds the mutex held goes to
   sleep, on the port's semaphore (a lock with three states, as futex-based
   mutexes have: free, held, held and perhaps waited for). */
#include "SDL_config.h"

#include "SDL_error.h"
#include "SDL_mutex.h"
#include "SDL_thread.h"

#include "SDL_syssem_c.h"
#include "SDL_systhread_c.h"

#include "runtime/heap.h"

namespace {

constexpr Uint32 kFree = 0;
constexpr Uint32 kHeld = 1;
constexpr Uint32 kWaited = 2; // held, and a task may sleep on it

// No task switch can split the swap: it is one instruction.
inline Uint32 exchange(volatile Uint32* word, Uint32 value) {
    Uint32 old;
    asm volatile("swp %0, %2, [%1]" : "=&r"(old) : "r"(word), "r"(value) : "memory");
    return old;
}

} // namespace

struct SDL_mutex {
    volatile Uint32 state;
    Uint32 owner; // SDL_ThreadID of the holder; 0 while free
    Uint32 recursion;
    SDL_semaphore sleepers; // count of wake-ups not yet taken
};

extern "C" {

SDL_mutex* SDL_CreateMutex(void) {
    auto* mutex = static_cast<SDL_mutex*>(_malloc(sizeof(SDL_mutex)));
    if (mutex == nullptr) {
        SDL_OutOfMemory();
        return nullptr;
    }
    mutex->state = kFree;
    mutex->owner = 0;
    mutex->recursion = 0;
    VANDRO_SemInit(&mutex->sleepers, 0);
    return mutex;
}

void SDL_DestroyMutex(SDL_mutex* mutex) {
    if (mutex == nullptr)
        return;
    VANDRO_SemRelease(&mutex->sleepers);
    _free(mutex);
}

// Only the holder ever writes its own id into owner, so comparing it with
// the caller's id needs no lock.
int SDL_mutexP(SDL_mutex* mutex) {
    if (mutex == nullptr) {
        SDL_SetError("Passed a NULL mutex");
        return -1;
    }
    const Uint32 self = SDL_ThreadID();
    if (mutex->owner == self) {
        ++mutex->recursion;
        return 0;
    }
    if (exchange(&mutex->state, kHeld) != kFree) {
        // Marked as waited for: the holder's unlock will wake a sleeper.
        while (exchange(&mutex->state, kWaited) != kFree) {
            if (VANDRO_SemWait(&mutex->sleepers, VANDRO_WAIT_FOREVER) < 0)
                return -1;
        }
    }
    mutex->owner = self;
    mutex->recursion = 0;
    return 0;
}

int SDL_mutexV(SDL_mutex* mutex) {
    if (mutex == nullptr) {
        SDL_SetError("Passed a NULL mutex");
        return -1;
    }
    if (mutex->owner != SDL_ThreadID()) {
        SDL_SetError("mutex not owned by this thread");
        return -1;
    }
    if (mutex->recursion > 0) {
        --mutex->recursion;
        return 0;
    }
    mutex->owner = 0;
    if (exchange(&mutex->state, kFree) == kWaited)
        return VANDRO_SemPost(&mutex->sleepers);
    return 0;
}

} // extern "C"
