// The *at calls and fdopendir. open takes files only, so no descriptor is a
// folder: a name relative to one cannot be found (ENOTDIR, or EBADF when the
// descriptor is not open), while AT_FDCWD and full paths are the plain calls.
#include "open_descriptor.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool isFull(const char* path) {
    return path[0] == '/' || path[0] == '\\' || (path[0] != '\0' && path[1] == ':');
}

} // namespace

extern "C" {

int fstatat(int fd, const char* path, struct stat* buf, int flags) {
    if (path == nullptr) {
        errno = EFAULT;
        return -1;
    }
    if (flags & ~AT_SYMLINK_NOFOLLOW) {
        errno = EINVAL;
        return -1;
    }
    if (fd == AT_FDCWD || isFull(path))
        return stat(path, buf);
    return _fd_refuse(fd, ENOTDIR);
}

DIR* fdopendir(int fd) {
    _fd_refuse(fd, ENOTDIR);
    return nullptr;
}

} // extern "C"
