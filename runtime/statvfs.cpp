// A file system's size and free space: the firmware gives a module neither,
// so the calls fail with ENOSYS, once the file they name is known to exist
// (the error a missing file gives comes first, as anywhere).
#include <errno.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>

namespace {

int unknownSize(int found) {
    if (found != 0)
        return -1;
    errno = ENOSYS;
    return -1;
}

} // namespace

extern "C" {

int statvfs(const char* path, struct statvfs* buf) {
    (void)buf;
    struct stat status;
    return unknownSize(stat(path, &status));
}

int fstatvfs(int fd, struct statvfs* buf) {
    (void)buf;
    struct stat status;
    return unknownSize(fstat(fd, &status));
}

int statfs(const char* path, struct statfs* buf) {
    (void)buf;
    struct stat status;
    return unknownSize(stat(path, &status));
}

int fstatfs(int fd, struct statfs* buf) {
    (void)buf;
    struct stat status;
    return unknownSize(fstat(fd, &status));
}

} // extern "C"
