/* The runtime's descriptor and name functions of <unistd.h> (runtime/unistd.cpp). */
#ifndef RUNTIME_UNISTD_API_H
#define RUNTIME_UNISTD_API_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* fd is a numeric descriptor over one of the runtime's streams, as open or fileno hands out. */
ssize_t read(int fd, void* buf, size_t count);
ssize_t write(int fd, const void* buf, size_t count);
int close(int fd);
/* Under the GNU dialect, runtime/large_file.h maps lseek64 to this function, since off_t already
   holds any offset. */
off_t lseek(int fd, off_t offset, int whence);
int fsync(int fd);
int isatty(int fd);
int access(const char* path, int mode);
int unlink(const char* path);

#ifdef __cplusplus
}
#endif

#endif
