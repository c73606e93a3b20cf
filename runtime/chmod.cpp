// Permissions: the firmware's file system keeps none. chmod accepts any mode
// for a name that exists and changes nothing; umask remembers its mask for
// the program that asks again.
#include "resolved_name.h"
#include "stdio_internal.h"

#include <errno.h>
#include <sys/stat.h>

namespace {

mode_t _umask_value = 022;

} // namespace

extern "C" {

mode_t umask(mode_t mask) {
    mode_t previous = _umask_value;
    _umask_value = mask & 0777;
    return previous;
}

int chmod(const char* path, mode_t mode) {
    (void)mode;
    if (path == nullptr) {
        errno = EFAULT;
        return -1;
    }
    runtime::ResolvedName name(path);
    if (_name_kind(name.get()) == 0) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

int fchmod(int fd, mode_t mode) {
    (void)mode;
    int32_t flags;
    if (_fd_stream(fd, &flags) == nullptr) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

} // extern "C"
