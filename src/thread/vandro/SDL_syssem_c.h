// The port's semaphore record, which its mutex embeds.
#ifndef SDL_VANDRO_SYSSEM_C_H
#define SDL_VANDRO_SYSSEM_C_H

#include "SDL_stdinc.h"

struct VANDRO_Waiter;

// The count lives here, not in a kernel semaphore: the kernel can neither
// take a unit without waiting nor tell a count. A task that must wait queues a
// record on its own stack and sleeps on a kernel semaphore of its own, which a
// post signals after handing the unit over; waiters are served in the order
// they came.
struct SDL_semaphore {
    Uint32 count;
    VANDRO_Waiter* first;
    VANDRO_Waiter* last;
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
