// sync: every open file's cache written to the drive, as fsync does for one.
// Every stream has a descriptor, so the table covers them all. sync reports
// nothing, and leaves errno as it was.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" void sync(void) {
    const int saved = errno;
    const long last = sysconf(_SC_OPEN_MAX);
    for (int fd = 0; fd < last; ++fd)
        if (fcntl(fd, F_GETFD) >= 0)
            fsync(fd);
    errno = saved;
}
