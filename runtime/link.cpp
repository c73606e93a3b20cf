// The drive's file system has one name for each file, no symbolic links, no
// special files, no owners and one root: what would make them is refused as
// POSIX says a file system without them refuses (EPERM), once the names
// given have been checked.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int refuse(int error) {
    errno = error;
    return -1;
}

// The file must exist for its owner or its second name to be refused.
int refuseExisting(const char* path) {
    struct stat status;
    if (path == nullptr)
        return refuse(EFAULT);
    if (stat(path, &status) != 0)
        return -1;
    return refuse(EPERM);
}

} // namespace

extern "C" {

int link(const char* existing, const char* created) {
    (void)created;
    return refuseExisting(existing);
}

int linkat(int fromFd, const char* existing, int toFd, const char* created, int flags) {
    (void)fromFd;
    (void)toFd;
    (void)flags;
    return link(existing, created);
}

int symlink(const char* target, const char* created) {
    (void)target;
    (void)created;
    return refuse(EPERM);
}

int symlinkat(const char* target, int fd, const char* created) {
    (void)fd;
    return symlink(target, created);
}

int mkfifo(const char* path, mode_t mode) {
    (void)path;
    (void)mode;
    return refuse(EPERM);
}

int mknod(const char* path, mode_t mode, dev_t device) {
    (void)path;
    (void)mode;
    (void)device;
    return refuse(EPERM);
}

int chown(const char* path, uid_t owner, gid_t group) {
    (void)owner;
    (void)group;
    return refuseExisting(path);
}

int lchown(const char* path, uid_t owner, gid_t group) {
    return chown(path, owner, group);
}

int fchown(int fd, uid_t owner, gid_t group) {
    (void)owner;
    (void)group;
    struct stat status;
    if (fstat(fd, &status) != 0)
        return -1;
    return refuse(EPERM);
}

int chroot(const char* path) {
    (void)path;
    return refuse(EPERM);
}

} // extern "C"
