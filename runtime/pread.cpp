// pread and pwrite: a transfer at an offset that leaves the descriptor's own
// offset where it was.
#include <errno.h>
#include <unistd.h>

extern "C" {

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    off_t kept = lseek(fd, 0, SEEK_CUR);
    if (kept < 0 || lseek(fd, offset, SEEK_SET) < 0)
        return -1;
    ssize_t moved = read(fd, buf, count);
    int error = errno;
    lseek(fd, kept, SEEK_SET);
    errno = error;
    return moved;
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    off_t kept = lseek(fd, 0, SEEK_CUR);
    if (kept < 0 || lseek(fd, offset, SEEK_SET) < 0)
        return -1;
    ssize_t moved = write(fd, buf, count);
    int error = errno;
    lseek(fd, kept, SEEK_SET);
    errno = error;
    return moved;
}

} // extern "C"
