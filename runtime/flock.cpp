// flock and lockf. One process runs on the console and its own locks never
// conflict with one another (as POSIX has it for lockf's and fcntl's record
// locks): a lock asked for is granted at once, and lockf's F_TEST finds the
// region free. What is checked is the request: an open descriptor, a known
// operation, and for lockf's locks a descriptor open for writing.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int fail(int error) {
    errno = error;
    return -1;
}

} // namespace

extern "C" {

int flock(int fd, int operation) {
    int kind = operation & ~LOCK_NB;
    if (fcntl(fd, F_GETFL) < 0)
        return -1;
    if (kind != LOCK_SH && kind != LOCK_EX && kind != LOCK_UN)
        return fail(EINVAL);
    return 0;
}

int lockf(int fd, int cmd, off_t len) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return -1;
    switch (cmd) {
    case F_LOCK:
    case F_TLOCK:
    case F_ULOCK: {
        // lockf's locks are write locks: fcntl checks the access and region.
        struct flock lock = {static_cast<short>(cmd == F_ULOCK ? F_UNLCK : F_WRLCK), SEEK_CUR,
                             0, len, 0};
        return fcntl(fd, F_SETLK, &lock);
    }
    case F_TEST: {
        struct flock lock = {F_WRLCK, SEEK_CUR, 0, len, 0};
        return fcntl(fd, F_GETLK, &lock);
    }
    default:
        return fail(EINVAL);
    }
}

} // extern "C"
