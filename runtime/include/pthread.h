/*
 * The module's POSIX threads (runtime/pthread_*.cpp): the runtime's threads
 * (runtime/thread.h), the kernel tasks SDL's threads are too. The records are
 * plain data a static initialiser fills; the runtime's queue of waiters is
 * embedded where a task may have to wait.
 */
#ifndef RUNTIME_PTHREAD_H
#define RUNTIME_PTHREAD_H

#include <sched.h>
#include <stddef.h>
#include <sys/types.h>
#include <time.h>

#include "runtime/thread.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A thread's record address; the tasks not started as threads (the main
   task, the sound engine's) have small numbers of their own. */
typedef unsigned long pthread_t;

/* Filled by pthread_attr_init and the setters; pthread_create reads it. */
typedef struct {
    int __detachstate;
    size_t __stacksize;
} pthread_attr_t;

/* The initializers below fill these fields by position, so reordering or adding fields means
   changing PTHREAD_MUTEX_INITIALIZER and its variants to match. */
typedef struct {
    /* Volatile so that each read goes back to memory, since other tasks change the field between
       reads. */
    volatile unsigned __state;
    unsigned long __owner;
    unsigned __count;
    int __kind;
    /* All zero in every initializer, so a zeroed queue is the empty start that a static mutex
       begins with. */
    _wait_queue __sleepers;
} pthread_mutex_t;

typedef struct {
    int __kind;
    int __pshared;
} pthread_mutexattr_t;

/* The initializer leaves both fields zero; PTHREAD_COND_INITIALIZER must match this order. */
typedef struct {
    _wait_queue __waiters;
    int __monotonic;
} pthread_cond_t;

typedef struct {
    int __monotonic;
    int __pshared;
} pthread_condattr_t;

/* Built from one mutex and two conditions, so PTHREAD_RWLOCK_INITIALIZER reuses their initializers
   and changes with them; the three counters and the writer start at 0. */
typedef struct {
    pthread_mutex_t __lock;
    pthread_cond_t __readable;
    pthread_cond_t __writable;
    unsigned __readers;
    unsigned __writers_waiting;
    pthread_t __writer;
} pthread_rwlock_t;

typedef struct {
    int __pshared;
} pthread_rwlockattr_t;

/* Zero, PTHREAD_ONCE_INIT, marks an init routine not yet run; pthread_once takes the word's
   address, so each once must be one shared object, not a copy. */
typedef int pthread_once_t;
typedef unsigned pthread_key_t;

#define PTHREAD_CREATE_JOINABLE 0
#define PTHREAD_CREATE_DETACHED 1

/* The default kind is NORMAL, and the _NP names are aliases for the same three values. */
#define PTHREAD_MUTEX_NORMAL 0
#define PTHREAD_MUTEX_RECURSIVE 1
#define PTHREAD_MUTEX_ERRORCHECK 2
#define PTHREAD_MUTEX_DEFAULT PTHREAD_MUTEX_NORMAL
#define PTHREAD_MUTEX_FAST_NP PTHREAD_MUTEX_NORMAL
#define PTHREAD_MUTEX_RECURSIVE_NP PTHREAD_MUTEX_RECURSIVE
#define PTHREAD_MUTEX_ERRORCHECK_NP PTHREAD_MUTEX_ERRORCHECK

#define PTHREAD_PROCESS_PRIVATE 0
#define PTHREAD_PROCESS_SHARED 1

#define PTHREAD_SCOPE_SYSTEM 0
#define PTHREAD_SCOPE_PROCESS 1

#define PTHREAD_INHERIT_SCHED 0
#define PTHREAD_EXPLICIT_SCHED 1

/* The fourth field, __kind, is the only one that differs between the three mutex initializers. */
#define PTHREAD_MUTEX_INITIALIZER {0, 0, 0, PTHREAD_MUTEX_NORMAL, {0, 0, 0}}
#define PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP {0, 0, 0, PTHREAD_MUTEX_RECURSIVE, {0, 0, 0}}
#define PTHREAD_ERRORCHECK_MUTEX_INITIALIZER_NP {0, 0, 0, PTHREAD_MUTEX_ERRORCHECK, {0, 0, 0}}
#define PTHREAD_COND_INITIALIZER {{0, 0, 0}, 0}
#define PTHREAD_RWLOCK_INITIALIZER                                                             \
    {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0, 0}
#define PTHREAD_ONCE_INIT 0

/* POSIX's least: 128 keys, four rounds of destructors. */
#define PTHREAD_KEYS_MAX 128
/* At most four passes are made over the destructors when a thread ends, since a destructor may set
   a key again. */
#define PTHREAD_DESTRUCTOR_ITERATIONS 4
#ifndef PTHREAD_STACK_MIN
/* Guarded so that a value already defined by another header takes precedence over this one. */
#define PTHREAD_STACK_MIN 4096
#endif

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg);
int pthread_join(pthread_t thread, void** result);
int pthread_detach(pthread_t thread);
void pthread_exit(void* result) __attribute__((noreturn));
pthread_t pthread_self(void);
int pthread_equal(pthread_t a, pthread_t b);

int pthread_attr_init(pthread_attr_t* attr);
int pthread_attr_destroy(pthread_attr_t* attr);
int pthread_attr_setdetachstate(pthread_attr_t* attr, int state);
int pthread_attr_getdetachstate(const pthread_attr_t* attr, int* state);
int pthread_attr_setstacksize(pthread_attr_t* attr, size_t size);
int pthread_attr_getstacksize(const pthread_attr_t* attr, size_t* size);
int pthread_attr_setscope(pthread_attr_t* attr, int scope);
int pthread_attr_getscope(const pthread_attr_t* attr, int* scope);
int pthread_attr_setinheritsched(pthread_attr_t* attr, int inherit);
int pthread_attr_getinheritsched(const pthread_attr_t* attr, int* inherit);
int pthread_attr_setschedpolicy(pthread_attr_t* attr, int policy);
int pthread_attr_getschedpolicy(const pthread_attr_t* attr, int* policy);
int pthread_attr_setschedparam(pthread_attr_t* attr, const struct sched_param* param);
int pthread_attr_getschedparam(const pthread_attr_t* attr, struct sched_param* param);

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attr);
int pthread_mutex_destroy(pthread_mutex_t* mutex);
int pthread_mutex_lock(pthread_mutex_t* mutex);
int pthread_mutex_trylock(pthread_mutex_t* mutex);
int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* abstime);
int pthread_mutex_unlock(pthread_mutex_t* mutex);
int pthread_mutexattr_init(pthread_mutexattr_t* attr);
int pthread_mutexattr_destroy(pthread_mutexattr_t* attr);
int pthread_mutexattr_settype(pthread_mutexattr_t* attr, int kind);
int pthread_mutexattr_gettype(const pthread_mutexattr_t* attr, int* kind);
int pthread_mutexattr_setpshared(pthread_mutexattr_t* attr, int pshared);
int pthread_mutexattr_getpshared(const pthread_mutexattr_t* attr, int* pshared);

int pthread_cond_init(pthread_cond_t* cond, const pthread_condattr_t* attr);
int pthread_cond_destroy(pthread_cond_t* cond);
int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex);
int pthread_cond_timedwait(pthread_cond_t* cond, pthread_mutex_t* mutex,
                           const struct timespec* abstime);
int pthread_cond_signal(pthread_cond_t* cond);
int pthread_cond_broadcast(pthread_cond_t* cond);
int pthread_condattr_init(pthread_condattr_t* attr);
int pthread_condattr_destroy(pthread_condattr_t* attr);
int pthread_condattr_setclock(pthread_condattr_t* attr, clockid_t clock);
int pthread_condattr_getclock(const pthread_condattr_t* attr, clockid_t* clock);
int pthread_condattr_setpshared(pthread_condattr_t* attr, int pshared);
int pthread_condattr_getpshared(const pthread_condattr_t* attr, int* pshared);

int pthread_rwlock_init(pthread_rwlock_t* lock, const pthread_rwlockattr_t* attr);
int pthread_rwlock_destroy(pthread_rwlock_t* lock);
int pthread_rwlock_rdlock(pthread_rwlock_t* lock);
int pthread_rwlock_tryrdlock(pthread_rwlock_t* lock);
int pthread_rwlock_wrlock(pthread_rwlock_t* lock);
int pthread_rwlock_trywrlock(pthread_rwlock_t* lock);
int pthread_rwlock_unlock(pthread_rwlock_t* lock);
int pthread_rwlockattr_init(pthread_rwlockattr_t* attr);
int pthread_rwlockattr_destroy(pthread_rwlockattr_t* attr);

int pthread_once(pthread_once_t* once, void (*init)(void));

/* At most PTHREAD_KEYS_MAX keys can be created. */
int pthread_key_create(pthread_key_t* key, void (*destructor)(void*));
int pthread_key_delete(pthread_key_t key);
void* pthread_getspecific(pthread_key_t key);
int pthread_setspecific(pthread_key_t key, const void* value);


/* Spin locks, names, signals to a thread, scheduling and cancellation
   (runtime/pthread_extras.cpp). A spin lock waits as sched_yield does, a tick
   at a time, so that the holder runs meanwhile. Threads run under SCHED_OTHER
   at priority 0 only. Cancellation is not built: pthread_cancel fails with
   ENOSYS, so no request is ever pending and the cancel state and type are
   only recorded; the cleanup handlers run when popped with a nonzero
   argument, as they would after every normal return. */
typedef volatile int pthread_spinlock_t;
/* The lock is a plain volatile int, so it can be taken and released without calling
   pthread_spin_init on a zeroed variable only if init leaves it in that state. */
int pthread_spin_init(pthread_spinlock_t* lock, int pshared);
int pthread_spin_destroy(pthread_spinlock_t* lock);
int pthread_spin_lock(pthread_spinlock_t* lock);
int pthread_spin_trylock(pthread_spinlock_t* lock);
int pthread_spin_unlock(pthread_spinlock_t* lock);

int pthread_setname_np(pthread_t thread, const char* name);
int pthread_getname_np(pthread_t thread, char* name, size_t size);
int pthread_kill(pthread_t thread, int sig);
int pthread_setschedparam(pthread_t thread, int policy, const struct sched_param* param);
int pthread_getschedparam(pthread_t thread, int* policy, struct sched_param* param);
int pthread_setschedprio(pthread_t thread, int priority);

#define PTHREAD_CANCEL_ENABLE 0
#define PTHREAD_CANCEL_DISABLE 1
#define PTHREAD_CANCEL_DEFERRED 0
#define PTHREAD_CANCEL_ASYNCHRONOUS 1
/* The value -1 as a pointer cannot be the address of an object a thread returns, so join could
   tell it apart; since pthread_cancel always fails, join never gets it from a cancel. */
#define PTHREAD_CANCELED ((void*)-1)
int pthread_cancel(pthread_t thread);
int pthread_setcancelstate(int state, int* old);
int pthread_setcanceltype(int type, int* old);
void pthread_testcancel(void);

/* Opens a block that pthread_cleanup_pop closes, so the two must pair in the same scope or the
   braces will not match; the routine and argument are kept in locals of that block, and an inner
   pair shadows an outer one harmlessly. */
#define pthread_cleanup_push(routine, arg) \
    {                                      \
        void (*__cleanup_routine)(void*) = (routine); \
        void* __cleanup_arg = (arg);
/* The handler runs only when control reaches this pop with execute nonzero; a return or jump out
   of the block between push and pop skips it. */
#define pthread_cleanup_pop(execute)         \
        if (execute)                         \
            __cleanup_routine(__cleanup_arg); \
    }

#ifdef __cplusplus
}
#endif

#endif
