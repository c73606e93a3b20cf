// truncate: ftruncate on a descriptor opened for the moment.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" int truncate(const char* path, off_t length) {
    if (length < 0) {
        errno = EINVAL;
        return -1;
    }
    int fd = open(path, O_WRONLY);
    if (fd < 0)
        return -1;
    int result = ftruncate(fd, length);
    int error = errno;
    close(fd);
    errno = error;
    return result;
}
