// pathconf and fpathconf: the limits of the console's drive, which has no
// links and names of up to NAME_MAX bytes within a path of _APP_PATH_SIZE.
#include "runtime/file.h"

#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long limitOf(int name) {
    switch (name) {
    case _PC_LINK_MAX:
        return 1;
    case _PC_NAME_MAX:
        return NAME_MAX;
    case _PC_PATH_MAX:
        return _APP_PATH_SIZE;
    case _PC_PIPE_BUF:
        return 512;
    case _PC_CHOWN_RESTRICTED:
    case _PC_NO_TRUNC:
        return 1;
    case _PC_FILESIZEBITS:
        return 32;
    case _PC_2_SYMLINKS:
        return 0;
    case _PC_MAX_CANON:
    case _PC_MAX_INPUT:
    case _PC_VDISABLE:
    case _PC_ASYNC_IO:
    case _PC_PRIO_IO:
    case _PC_SYNC_IO:
    case _PC_SYMLINK_MAX:
    case _PC_ALLOC_SIZE_MIN:
    case _PC_REC_INCR_XFER_SIZE:
    case _PC_REC_MAX_XFER_SIZE:
    case _PC_REC_MIN_XFER_SIZE:
    case _PC_REC_XFER_ALIGN:
    case _PC_TIMESTAMP_RESOLUTION:
        // No such limit here: -1 with errno unchanged.
        return -1;
    default:
        errno = EINVAL;
        return -1;
    }
}

} // namespace

extern "C" {

long pathconf(const char* path, int name) {
    struct stat status;
    if (stat(path, &status) != 0)
        return -1;
    return limitOf(name);
}

long fpathconf(int fd, int name) {
    struct stat status;
    if (fstat(fd, &status) != 0)
        return -1;
    return limitOf(name);
}

} // extern "C"
