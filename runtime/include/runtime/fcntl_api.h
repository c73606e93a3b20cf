/* Numeric descriptors over the runtime's streams. */
#ifndef RUNTIME_FCNTL_API_H
#define RUNTIME_FCNTL_API_H

#ifdef __cplusplus
extern "C" {
#endif

int open(const char* path, int oflag, ...);
int fcntl(int fildes, int cmd, ...);

#ifdef __cplusplus
}
#endif

#endif
