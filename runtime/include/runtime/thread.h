/*
 * The module's threads: kernel tasks with a block of the tracked heap each
 * (their own copy of the C library's thread-local variables, then their
 * stack), and the queue of waiters every lock of the module sleeps in. SDL's
 * threads, mutexes and semaphores and the POSIX threads are both built on
 * these (src/thread/vandro, runtime/pthread_*.cpp, runtime/sem.cpp).
 *
 * The kernel runs the ready task of the highest priority (the smallest
 * number) and never shares time between tasks. The module's main task runs
 * at 10, the sound engine's tasks at 5 and 6; threads run below the main
 * task, from 11 to 62: each takes the highest free priority below the thread
 * that starts it (any, when another task starts it).
 */
#ifndef RUNTIME_THREAD_H
#define RUNTIME_THREAD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define _THREAD_FIRST_PRIORITY 11
#define _THREAD_LAST_PRIORITY 62
/* Bytes of stack a thread gets unless it asks for another size. */
#define _THREAD_STACK_BYTES (64 * 1024)
/* The kernel's tick, in milliseconds. */
#define _THREAD_TICK_MS 10u
/* A wait without a time-out. */
#define _WAIT_FOREVER (~(uint32_t)0)

struct _waiter;
struct _thread;

/* A count and the tasks waiting for a unit of it, in the order they came.
   The count lives here, not in a kernel semaphore: the kernel can neither
   take a unit without waiting nor tell a count. A task that must wait queues
   a record on its own stack and sleeps on a kernel semaphore of its own,
   which a post signals after handing the unit over. All zero is a queue with
   a count of 0 (a static initialiser may give it). */
typedef struct _wait_queue {
    uint32_t count;
    struct _waiter* first;
    struct _waiter* last;
} _wait_queue;

typedef struct _thread {
    void* block; /* the thread's block of thread-local variables, then its stack */
    void (*body)(void*);
    void* arg;
    void* wake; /* kernel semaphore for the thread's own waits */
    void* done; /* kernel semaphore, posted once when the thread ends */
    /* The queue the thread waits in and its record there, so that a thread
       stopped while waiting leaves no record behind (a critical section
       guards both). */
    _wait_queue* waitingOn;
    struct _waiter* waiter;
    struct _thread* next; /* every thread not yet joined */
    int slot;             /* its stack's thread-local slot */
    uint32_t id;          /* 2, 3, ... in the order threads started */
    uint8_t priority;
    volatile uint8_t ended;    /* the body returned, or the thread was stopped */
    volatile uint8_t taskGone; /* its kernel task is deleted and its priority free */
    volatile uint8_t detached; /* nobody will join it: it is freed once it ended */
    uint8_t joining;           /* a joiner waits for it */
    void* (*start)(void*);     /* the POSIX start routine, for pthread_create's threads */
    void* result;              /* pthread_exit's value */
    void** specific;           /* the POSIX keys' values, or null until one is set */
} _thread;

/* ---- threads (runtime/thread.cpp) ---- */

/* Why _thread_start failed. */
enum { _THREAD_NO_MEMORY = 1, _THREAD_NO_SEMAPHORE, _THREAD_NO_PRIORITY };

/* Starts body(arg) on a task of its own at `priority`, or, when priority is
   negative, at the highest free priority of the threads' band below the
   calling thread's, with a stack of `stackBytes` (0: _THREAD_STACK_BYTES).
   Null when no memory, kernel semaphore or priority is left; *why (if not
   null) says which. */
_thread* _thread_start(void (*body)(void*), void* arg, int priority, size_t stackBytes, int* why);

/* Waits until the thread has ended, then frees all it held; returns its
   result. */
void* _thread_join(_thread* thread);

/* Nobody will join the thread: it is freed once it has ended (at once, if
   it has). */
void _thread_detach(_thread* thread);

/* Ends the thread where it stands; it is still to be joined. */
void _thread_stop(_thread* thread);

/* Ends the calling thread as if its body had returned. */
__attribute__((noreturn)) void _thread_end_self(_thread* self);

/* The calling task's thread; null for a task started otherwise (the main
   task, the sound engine's). */
_thread* _thread_current(void);

/* Whether `thread` is one not yet joined or freed. */
int _thread_is_known(const _thread* thread);

/* Whether any thread of the band (_THREAD_FIRST_PRIORITY on) is still
   running. */
int _thread_any_running(void);

/* Called on the thread's own stack when its body returns or it ends itself,
   before it is gone (the POSIX keys' destructors); null: nothing. */
extern void (*_thread_at_end)(_thread* self);

/* Calls fn(thread, arg) for every thread not yet joined, in a critical
   section (fn must not wait). */
void _thread_for_each(void (*fn)(_thread* thread, void* arg), void* arg);

/* Kernel ticks for a wait of `ms` milliseconds: at least one for a non-zero
   wait, rounded up to whole ticks. */
uint32_t _thread_ms_to_ticks(uint32_t ms);

/* ---- waiting (runtime/thread_wait.cpp) ---- */

/* What _wait_take answers. */
enum { _WAIT_TAKEN = 0, _WAIT_TIMED_OUT = 1, _WAIT_NO_SEMAPHORE = -1, _WAIT_RELEASED = -2 };

void _wait_init(_wait_queue* queue, uint32_t count);

/* Takes a unit, waiting up to `ticks` kernel ticks (_WAIT_FOREVER: without
   a time-out; 0 only tries). Once the caller is queued and before it
   sleeps, queued(arg) runs if given (a condition variable releases its
   mutex there), so that no post between the two is lost. _WAIT_NO_SEMAPHORE
   when no kernel semaphore was left for a task other than a thread,
   _WAIT_RELEASED when the queue was released while the caller waited. */
int _wait_take(_wait_queue* queue, uint32_t ticks, void (*queued)(void* arg), void* arg);

/* Hands a unit to the first waiter, or adds it to the count. */
void _wait_give(_wait_queue* queue);

/* Wakes the first waiter, if there is one, with a unit; the count never
   grows. Returns whether one was woken. */
int _wait_wake_one(_wait_queue* queue);

/* Wakes every waiter with a unit; the count never grows. */
void _wait_wake_all(_wait_queue* queue);

/* Wakes every waiter with a failure; the record may then be freed. */
void _wait_release(_wait_queue* queue);

/* Takes a stopped thread's record out of the queue it waited in. */
void _wait_forget(_thread* thread);

#ifdef __cplusplus
}
#endif

#endif
