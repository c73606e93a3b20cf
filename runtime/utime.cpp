// The drive keeps a file's time itself, from the writes it sees, and takes
// none from a program: setting one is refused (EPERM) once the file is
// known to exist.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <utime.h>

namespace {

int refuse(const char* path) {
    struct stat status;
    if (stat(path, &status) != 0)
        return -1;
    errno = EPERM;
    return -1;
}

} // namespace

extern "C" {

int utime(const char* path, const struct utimbuf* times) {
    (void)times;
    return refuse(path);
}

int utimes(const char* path, const struct timeval times[2]) {
    (void)times;
    return refuse(path);
}

int utimensat(int fd, const char* path, const struct timespec times[2], int flags) {
    (void)fd;
    (void)times;
    (void)flags;
    return refuse(path);
}

int futimens(int fd, const struct timespec times[2]) {
    (void)times;
    struct stat status;
    if (fstat(fd, &status) != 0)
        return -1;
    errno = EPERM;
    return -1;
}

} // extern "C"
