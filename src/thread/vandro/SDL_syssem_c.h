// The port's semaphore record, which its mutex embeds: the runtime's queue of
// waiters (runtime/thread.h).
#ifndef SDL_VANDRO_SYSSEM_C_H
#define SDL_VANDRO_SYSSEM_C_H

#include "SDL_stdinc.h"

#include "runtime/thread.h"

struct SDL_semaphore {
    _wait_queue queue;
};

#define VANDRO_WAIT_FOREVER (~(Uint32)0)

// SDL's semaphore operations on a record the caller owns (the mutex's).
// timeout in milliseconds; 0 only tries. 0 when a unit was taken,
// SDL_MUTEX_TIMEDOUT, or -1 with SDL's error set.
int VANDRO_SemInit(SDL_semaphore* sem, Uint32 initial);
int VANDRO_SemWait(SDL_semaphore* sem, Uint32 timeout);
int VANDRO_SemPost(SDL_semaphore* sem);
// Wakes every waiter with a failure; the record may then be freed.
void VANDRO_SemRelease(SDL_semaphore* sem);

#endif
