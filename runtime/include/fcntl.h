/* The module's <fcntl.h>: descriptors are indices into the runtime's own table. */
#ifndef RUNTIME_FCNTL_H
#define RUNTIME_FCNTL_H

#include <sys/types.h>

#include "runtime/fcntl_api.h"

#define O_RDONLY 0x1
#define O_WRONLY 0x2
#define O_RDWR 0x3
#define O_ACCMODE 0x3
#define O_APPEND 0x4
#define O_CREAT 0x8
#define O_TRUNC 0x400

#define FD_CLOEXEC 0x800

#define F_DUPFD 1
#define F_GETFD 2
#define F_SETFD 3
#define F_GETFL 4
#define F_SETFL 5
#define F_GETLK 6
#define F_SETLK 7
#define F_SETLKW 8
#define F_SETOWN 9
#define F_GETOWN 10

/* Opening, descriptors and locks (runtime/fcntl.cpp). O_EXCL with O_CREAT
   refuses a name that exists; O_NONBLOCK matters to pipes; O_NOCTTY, O_SYNC
   and O_DSYNC change nothing (no terminals, and every write reaches the
   firmware at once); O_CLOEXEC is FD_CLOEXEC, given at the start. */
#define O_EXCL 0x20
#define O_NOCTTY 0x40
#define O_NONBLOCK 0x80
#define O_NDELAY O_NONBLOCK
#define O_SYNC 0x100
#define O_DSYNC 0x200
#define O_RSYNC O_SYNC
#define O_CLOEXEC FD_CLOEXEC

#define F_DUPFD_CLOEXEC 11

/* Record locks. One process runs on the console: its own locks never
   conflict with one another, so F_GETLK always answers F_UNLCK. */
#define F_RDLCK 1
#define F_UNLCK 2
#define F_WRLCK 3

struct flock {
    short l_type;
    short l_whence;
    off_t l_start;
    off_t l_len;
    pid_t l_pid;
};

/* The *at calls name files from the current folder (AT_FDCWD) or by a
   full path: no descriptor is a folder (runtime/at_folder.cpp). */
#ifndef AT_FDCWD
#define AT_FDCWD -2
#define AT_EACCESS 1
#define AT_SYMLINK_NOFOLLOW 2
#define AT_SYMLINK_FOLLOW 4
#define AT_REMOVEDIR 8
#endif

/* Advice on a file's use may be ignored, and is (runtime/fadvise.cpp).
   vmsplice moves pages into a pipe the kernel would share: not built here
   (ENOSYS). */
#define POSIX_FADV_NORMAL 0
#define POSIX_FADV_RANDOM 1
#define POSIX_FADV_SEQUENTIAL 2
#define POSIX_FADV_WILLNEED 3
#define POSIX_FADV_DONTNEED 4
#define POSIX_FADV_NOREUSE 5
#ifdef __cplusplus
extern "C" {
#endif
int posix_fadvise(int fd, off_t offset, off_t length, int advice);
struct iovec;
ssize_t vmsplice(int fd, const struct iovec* vector, unsigned long count, unsigned int flags);
#ifdef __cplusplus
}
#endif

/* glibc's *64 names for the GNU dialect (runtime/large_file.h). */
#include "runtime/large_file.h"

#endif
