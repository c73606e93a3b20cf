/*
 * The module's POSIX semaphores (runtime/sem.cpp): unnamed ones, the
 * runtime's queue of waiters (runtime/thread.h). The module has no other
 * process to share a name with: sem_open and its kin fail with ENOSYS.
 */
#ifndef RUNTIME_SEMAPHORE_H
#define RUNTIME_SEMAPHORE_H

#include <time.h>

#include "runtime/thread.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    _wait_queue __queue;
} sem_t;

#define SEM_FAILED ((sem_t*)0)
#ifndef SEM_VALUE_MAX
#define SEM_VALUE_MAX 0x7FFFFFFF
#endif

int sem_init(sem_t* sem, int pshared, unsigned value);
int sem_destroy(sem_t* sem);
int sem_wait(sem_t* sem);
int sem_trywait(sem_t* sem);
int sem_timedwait(sem_t* sem, const struct timespec* abstime);
int sem_post(sem_t* sem);
int sem_getvalue(sem_t* sem, int* value);

sem_t* sem_open(const char* name, int flags, ...);
int sem_close(sem_t* sem);
int sem_unlink(const char* name);

#ifdef __cplusplus
}
#endif

#endif
