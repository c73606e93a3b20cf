/*
 * The module's <sys/ipc.h>: System V's keys and permissions, for the shared
 * memory of <sys/shm.h>, which the console does not have.
 */
#ifndef RUNTIME_SYS_IPC_H
#define RUNTIME_SYS_IPC_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IPC_PRIVATE ((key_t)0)
#define IPC_CREAT 01000
#define IPC_EXCL 02000
#define IPC_NOWAIT 04000
#define IPC_RMID 0
#define IPC_SET 1
#define IPC_STAT 2

struct ipc_perm {
    key_t __key;
    uid_t uid;
    gid_t gid;
    uid_t cuid;
    gid_t cgid;
    mode_t mode;
    unsigned short __seq;
};

/* A key from a file's number and a project byte, as glibc makes it
   (runtime/ftok.cpp); -1 when the file does not exist. */
key_t ftok(const char* path, int project);

#ifdef __cplusplus
}
#endif

#endif
