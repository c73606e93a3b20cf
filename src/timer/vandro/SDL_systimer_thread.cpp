/* SDL's timers on a thread of their own, as SDL's threaded timers run on a
   desktop: SDL_AddTimer, SDL_RemoveTimer and SDL_SetTimer keep SDL's list
   (SDL_timer.c), and the timer thread checks it once a kernel tick while a
   timer is set. The thread starts with the first timer and sleeps while the
   list is empty; it runs above the main task, so callbacks come on time while
   the main task is busy. */
#include "SDL_config.h"

#include "SDL_error.h"
#include "SDL_timer.h"

extern "C" {
#include "timer/SDL_systimer.h"
#include "timer/SDL_timer_c.h"
}

#include "vandro/SDL_systhread_c.h"

#include "runtime/firmware.h"

namespace {

constexpr uint8_t kDeleteAlways = 1;

_thread* timerThread;
void* timerWake; // kernel semaphore: posted when a timer is added or at quit
volatile bool timerQuit;
volatile bool timerSleeping; // the thread waits on timerWake (critical section)

void wakeTimerThread() {
    VANDRO_Critical lock;
    if (timerSleeping) {
        timerSleeping = false;
        OSSemPost(timerWake);
    }
}

void timerBody(void*) {
    while (!timerQuit) {
        if (SDL_timer_running) {
            SDL_ThreadedTimerCheck();
            OSTimeDly(1);
            continue;
        }
        {
            VANDRO_Critical lock;
            if (SDL_timer_running || timerQuit)
                continue;
            timerSleeping = true;
        }
        uint8_t err;
        OSSemPend(timerWake, 0, &err);
    }
}

void stopTimerThread() {
    if (timerThread == nullptr)
        return;
    timerQuit = true;
    wakeTimerThread();
    _thread_join(timerThread);
    timerThread = nullptr;
    uint8_t err;
    OSSemDel(timerWake, kDeleteAlways, &err);
    timerWake = nullptr;
    timerSleeping = false;
}

} // namespace

extern "C" {

int SDL_SYS_TimerInit(void) {
    return SDL_SetTimerThreaded(1);
}

void SDL_SYS_TimerQuit(void) {
    stopTimerThread();
}

// Used only without the timer thread, which this backend always asks for.
int SDL_SYS_StartTimer(void) {
    SDL_SetError("Threaded timer in use");
    return -1;
}

void SDL_SYS_StopTimer(void) {}

// Called with SDL's timer list locked.
void SDL_SYS_ThreadedTimerAdded(void) {
    if (timerThread != nullptr) {
        wakeTimerThread();
        return;
    }
    timerWake = OSSemCreate(0);
    if (timerWake == nullptr) {
        SDL_SetError("No kernel semaphore left");
        return;
    }
    timerQuit = false;
    timerSleeping = false;
    timerThread = _thread_start(timerBody, nullptr, VANDRO_TIMER_THREAD_PRIORITY, 0, nullptr);
    if (timerThread == nullptr) {
        uint8_t err;
        OSSemDel(timerWake, kDeleteAlways, &err);
        timerWake = nullptr;
    }
}

} // extern "C"
