// readv and writev as a loop of read and write: the descriptors are streams
// in memory or on the file system, so a short transfer means the end of the
// file or a full device, and the loop stops there as one call would.
#include <errno.h>
#include <stdint.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

int failWith(int error) {
    errno = error;
    return -1;
}

// POSIX: EINVAL for a count out of range or a total that ssize_t cannot hold.
bool validVector(const struct iovec* vector, int count) {
    if (count < 0 || count > IOV_MAX)
        return false;
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        if (vector[i].iov_len > SIZE_MAX / 2 - total)
            return false;
        total += vector[i].iov_len;
    }
    return true;
}

template <typename Transfer>
ssize_t each(int fd, const struct iovec* vector, int count, Transfer transfer) {
    if (!validVector(vector, count))
        return failWith(EINVAL);
    ssize_t done = 0;
    for (int i = 0; i < count; ++i) {
        if (vector[i].iov_len == 0)
            continue;
        ssize_t moved = transfer(fd, vector[i].iov_base, vector[i].iov_len);
        if (moved < 0)
            return done > 0 ? done : -1;
        done += moved;
        if (static_cast<size_t>(moved) < vector[i].iov_len)
            break;
    }
    return done;
}

} // namespace

extern "C" {

ssize_t readv(int fd, const struct iovec* vector, int count) {
    return each(fd, vector, count,
                [](int f, void* buffer, size_t length) { return read(f, buffer, length); });
}

ssize_t writev(int fd, const struct iovec* vector, int count) {
    return each(fd, vector, count,
                [](int f, void* buffer, size_t length) { return write(f, buffer, length); });
}

} // extern "C"
