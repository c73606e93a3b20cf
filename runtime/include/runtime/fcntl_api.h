/* Numeric descriptors over the runtime's streams. */
#ifndef RUNTIME_FCNTL_API_H
#define RUNTIME_FCNTL_API_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

int open(const char* path, int oflag, ...);
int creat(const char* path, mode_t mode);
int fcntl(int fildes, int cmd, ...);

#ifdef __cplusplus
}
#endif

#endif
