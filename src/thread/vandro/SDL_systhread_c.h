/* SDL's threads on the console's kernel tasks: what SDL's generic thread code
   keeps per thread, and what the port's other parts (its locks, the timer
   thread) take from the thread backend. */
#ifndef SDL_VANDRO_SYSTHREAD_C_H
#define SDL_VANDRO_SYSTHREAD_C_H

#include "SDL_stdinc.h"

#ifdef __cplusplus
extern "C" {
#endif

struct VANDRO_Thread;
typedef struct VANDRO_Thread* SYS_ThreadHandle;

/* The kernel runs the ready task of the highest priority (the smallest
   number) and never shares time between tasks. The module's main task runs
   at 10, the sound engine's tasks at 5 and 6. SDL's threads run below the
   main task: each takes the highest free priority below the thread that
   starts it. The timer thread runs above the main task, so that timers fire
   while the main task is busy. */
#define VANDRO_TIMER_THREAD_PRIORITY 7
#define VANDRO_FIRST_THREAD_PRIORITY 11
#define VANDRO_LAST_THREAD_PRIORITY 62

/* Bytes of stack each thread gets from the tracked heap. */
#define VANDRO_THREAD_STACK_BYTES (64 * 1024)

/* Starts body(arg) on a task of its own at `priority`, or, when priority is
   negative, at the highest free priority of the threads' band below the
   calling thread's. Null (with SDL's error set) when no priority, stack or
   semaphore is left. */
struct VANDRO_Thread* VANDRO_StartThread(void (*body)(void*), void* arg, int priority);

/* Waits until the thread has ended, then frees all it held. */
void VANDRO_JoinThread(struct VANDRO_Thread* thread);

/* Ends the thread where it stands (it is not joined yet). */
void VANDRO_StopThread(struct VANDRO_Thread* thread);

/* The calling task's thread; null for a task SDL did not start (the main
   task, the sound engine's). */
struct VANDRO_Thread* VANDRO_CurrentThread(void);

/* Takes a stopped thread's record out of the semaphore it waited on. */
void VANDRO_SemForget(struct VANDRO_Thread* thread);

/* Kernel ticks for a wait of `ms` milliseconds: at least one for a non-zero
   wait, rounded up to whole ticks. */
Uint32 VANDRO_MsToTicks(Uint32 ms);

#ifdef __cplusplus
}

/* The port's own C++ records; this header may be read inside extern "C". */
extern "C++" {

struct SDL_semaphore;
struct VANDRO_Waiter;

struct VANDRO_Thread {
    void* block;     // the thread's block of thread-local variables, then its stack
    void (*body)(void*);
    void* arg;
    void* wake;      // kernel semaphore for the thread's own waits
    void* done;      // kernel semaphore, posted once when the thread ends
    // The semaphore the thread waits on and its record there, so that a
    // thread stopped while waiting leaves no record behind (both guarded by
    // a critical section).
    SDL_semaphore* waitingOn;
    VANDRO_Waiter* waiter;
    VANDRO_Thread* next; // every thread not yet joined
    int slot;            // its stack's thread-local slot
    Uint32 id;
    Uint8 priority;
    volatile Uint8 ended;    // the body returned, or the thread was stopped
    volatile Uint8 taskGone; // its kernel task is deleted and its priority free
};

/* A critical section: no other task runs inside it. */
class VANDRO_Critical {
  public:
    VANDRO_Critical();
    ~VANDRO_Critical();
    VANDRO_Critical(const VANDRO_Critical&) = delete;
    VANDRO_Critical& operator=(const VANDRO_Critical&) = delete;

  private:
    Uint32 saved_;
};

} // extern "C++"
#endif

#endif
