/* SDL's mutexes: recursive, over the port's semaphore (one unit), as SDL's
   generic mutex is; they hold no kernel object. */
#include "SDL_config.h"

#include "SDL_error.h"
#include "SDL_mutex.h"
#include "SDL_thread.h"

#include "SDL_syssem_c.h"
#include "SDL_systhread_c.h"

#include "runtime/heap.h"

struct SDL_mutex {
    SDL_semaphore sem;
    Uint32 owner; // SDL_ThreadID of the holder; 0 while free
    Uint32 recursion;
};

extern "C" {

SDL_mutex* SDL_CreateMutex(void) {
    auto* mutex = static_cast<SDL_mutex*>(_malloc(sizeof(SDL_mutex)));
    if (mutex == nullptr) {
        SDL_OutOfMemory();
        return nullptr;
    }
    VANDRO_SemInit(&mutex->sem, 1);
    mutex->owner = 0;
    mutex->recursion = 0;
    return mutex;
}

void SDL_DestroyMutex(SDL_mutex* mutex) {
    if (mutex == nullptr)
        return;
    VANDRO_SemRelease(&mutex->sem);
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
    if (VANDRO_SemWait(&mutex->sem, VANDRO_WAIT_FOREVER) != 0)
        return -1;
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
    return VANDRO_SemPost(&mutex->sem);
}

} // extern "C"
