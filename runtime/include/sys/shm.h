/*
 * The module's <sys/shm.h>: System V shared memory is shared between
 * processes, and the console runs one: shmget, shmat, shmdt and shmctl fail
 * with ENOSYS, as on a system built without System V IPC (runtime/shm.cpp).
 * Memory shared between the module's threads is any memory.
 */
#ifndef RUNTIME_SYS_SHM_H
#define RUNTIME_SYS_SHM_H

#include <stddef.h>
#include <sys/ipc.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned long shmatt_t;

struct shmid_ds {
    struct ipc_perm shm_perm;
    size_t shm_segsz;
    time_t shm_atime;
    time_t shm_dtime;
    time_t shm_ctime;
    pid_t shm_cpid;
    pid_t shm_lpid;
    shmatt_t shm_nattch;
};

#define SHM_RDONLY 010000
#define SHM_RND 020000
#define SHMLBA 4096

int shmget(key_t key, size_t size, int flags);
void* shmat(int id, const void* address, int flags);
int shmdt(const void* address);
int shmctl(int id, int command, struct shmid_ds* record);

#ifdef __cplusplus
}
#endif

#endif
