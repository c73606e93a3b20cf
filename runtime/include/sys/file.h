/* The module's <sys/file.h>: flock (runtime/flock.cpp), beside <fcntl.h>'s
   names. One process runs on the console, and its own locks never conflict:
   a lock asked for is granted at once. */
#ifndef RUNTIME_SYS_FILE_H
#define RUNTIME_SYS_FILE_H

#include <fcntl.h>

#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8

#ifdef __cplusplus
extern "C" {
#endif

int flock(int fd, int operation);

#ifdef __cplusplus
}
#endif

#endif
