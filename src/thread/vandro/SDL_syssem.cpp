/* SDL's semaphores over the kernel's. See SDL_syssem_c.h for the layout. */
#include "SDL_config.h"

#include "SDL_error.h"
#include "SDL_mutex.h"
#include "SDL_timer.h"

#include "SDL_syssem_c.h"
#include "SDL_systhread_c.h"

#include "runtime/exit_task.h"
#include "runtime/firmware.h"
#include "runtime/heap.h"

namespace {

constexpr uint8_t kNoError = 0;
constexpr uint8_t kDeleteAlways = 1;
constexpr Uint32 kLongestPend = 0xFFFF; // the kernel's time-out is 16 bits wide

} // namespace

struct VANDRO_Waiter {
    VANDRO_Waiter* next;
    void* wake;
    VANDRO_Thread* thread; // null for a task SDL did not start
    bool granted;          // a post handed this waiter its unit
    bool cancelled;        // the semaphore went away
};

namespace {

void append(SDL_semaphore* sem, VANDRO_Waiter* waiter) {
    waiter->next = nullptr;
    if (sem->last != nullptr)
        sem->last->next = waiter;
    else
        sem->first = waiter;
    sem->last = waiter;
}

void remove(SDL_semaphore* sem, VANDRO_Waiter* waiter) {
    VANDRO_Waiter* previous = nullptr;
    for (VANDRO_Waiter* w = sem->first; w != nullptr; previous = w, w = w->next) {
        if (w != waiter)
            continue;
        if (previous != nullptr)
            previous->next = w->next;
        else
            sem->first = w->next;
        if (sem->last == w)
            sem->last = previous;
        return;
    }
}

void setWaiting(VANDRO_Waiter* waiter, SDL_semaphore* sem) {
    if (waiter->thread != nullptr) {
        waiter->thread->waitingOn = sem;
        waiter->thread->waiter = sem != nullptr ? waiter : nullptr;
    }
}

// Sleeps on the waiter's kernel semaphore until it is signalled or `ticks`
// have passed (forever when ticks is VANDRO_WAIT_FOREVER). True when the
// sleep took a signal.
bool sleepOn(VANDRO_Waiter* waiter, Uint32 ticks) {
    const bool forever = ticks == VANDRO_WAIT_FOREVER;
    const Uint32 deadline = OSTimeGet() + ticks;
    for (;;) {
        Uint32 step = 0; // the kernel's "no time-out"
        if (!forever) {
            const Uint32 left = deadline - OSTimeGet();
            if (left == 0 || left > ticks)
                return false;
            step = left < kLongestPend ? left : kLongestPend;
        }
        uint8_t err = kNoError;
        OSSemPend(waiter->wake, static_cast<uint16_t>(step), &err);
        if (err == kNoError)
            return true;
    }
}

} // namespace

extern "C" void VANDRO_SemForget(VANDRO_Thread* thread) {
    if (thread->waitingOn != nullptr)
        remove(thread->waitingOn, thread->waiter);
    thread->waitingOn = nullptr;
    thread->waiter = nullptr;
}

int VANDRO_SemInit(SDL_semaphore* sem, Uint32 initial) {
    sem->count = initial;
    sem->first = nullptr;
    sem->last = nullptr;
    return 0;
}

int VANDRO_SemWait(SDL_semaphore* sem, Uint32 timeout) {
    if (sem == nullptr) {
        SDL_SetError("Passed a NULL semaphore");
        return -1;
    }
    VANDRO_Waiter waiter{};
    waiter.thread = VANDRO_CurrentThread();
    {
        VANDRO_Critical lock;
        if (sem->count > 0) {
            --sem->count;
            return 0;
        }
        if (timeout == 0)
            return SDL_MUTEX_TIMEDOUT;
    }
    // A thread sleeps on its own kernel semaphore, any other task on one made
    // for this wait.
    waiter.wake = waiter.thread != nullptr ? waiter.thread->wake : OSSemCreate(0);
    if (waiter.wake == nullptr) {
        SDL_SetError("No kernel semaphore left");
        return -1;
    }
    bool queued = false;
    {
        VANDRO_Critical lock;
        // A post may have come meanwhile.
        if (sem->count > 0) {
            --sem->count;
            waiter.granted = true;
        } else {
            append(sem, &waiter);
            setWaiting(&waiter, sem);
            queued = true;
        }
    }
    // The main task's wait ends early when another task calls exit; it then
    // leaves main below, once the waiter is off the semaphore's list.
    int mainTask = 0;
    if (queued) {
        mainTask = _exit_wait_begin(waiter.wake);
        const bool tookSignal = sleepOn(&waiter, timeout == VANDRO_WAIT_FOREVER
                                                   ? VANDRO_WAIT_FOREVER
                                                   : VANDRO_MsToTicks(timeout));
        bool signalled;
        {
            VANDRO_Critical lock;
            signalled = waiter.granted || waiter.cancelled;
            if (!signalled)
                remove(sem, &waiter);
            setWaiting(&waiter, nullptr);
        }
        // Signalled after the time-out had ended the sleep: the thread's own
        // semaphore must not keep the signal for its next wait.
        if (signalled && !tookSignal && waiter.thread != nullptr) {
            uint8_t err;
            OSSemPend(waiter.wake, 0, &err);
        }
    }
    if (waiter.thread == nullptr) {
        uint8_t err;
        OSSemDel(waiter.wake, kDeleteAlways, &err);
    }
    _exit_wait_end(mainTask);
    if (waiter.cancelled) {
        SDL_SetError("Semaphore destroyed");
        return -1;
    }
    return waiter.granted ? 0 : SDL_MUTEX_TIMEDOUT;
}

int VANDRO_SemPost(SDL_semaphore* sem) {
    if (sem == nullptr) {
        SDL_SetError("Passed a NULL semaphore");
        return -1;
    }
    VANDRO_Critical lock;
    VANDRO_Waiter* waiter = sem->first;
    if (waiter == nullptr) {
        ++sem->count;
        return 0;
    }
    sem->first = waiter->next;
    if (sem->first == nullptr)
        sem->last = nullptr;
    setWaiting(waiter, nullptr);
    waiter->granted = true;
    // Last: the woken task runs at once if it outranks us.
    OSSemPost(waiter->wake);
    return 0;
}

// A post runs the woken task at once if it outranks the caller, even inside
// the critical section: the list is emptied first, and each record is left
// alone once its task has been signalled.
void VANDRO_SemRelease(SDL_semaphore* sem) {
    VANDRO_Critical lock;
    VANDRO_Waiter* waiter = sem->first;
    sem->first = nullptr;
    sem->last = nullptr;
    while (waiter != nullptr) {
        VANDRO_Waiter* next = waiter->next;
        setWaiting(waiter, nullptr);
        waiter->cancelled = true;
        OSSemPost(waiter->wake);
        waiter = next;
    }
}

// ---- SDL's interface ----

extern "C" {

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
    VANDRO_SemRelease(sem);
    _free(sem);
}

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
    return sem != nullptr ? sem->count : 0;
}

int SDL_SemPost(SDL_sem* sem) {
    return VANDRO_SemPost(sem);
}

} // extern "C"
