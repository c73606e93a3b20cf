// ioctl: no descriptor of the console is a device that takes requests, so
// every request fails with ENOTTY, or EBADF when the descriptor is not open.
#include "open_descriptor.h"

#include <errno.h>
#include <sys/ioctl.h>

extern "C" int ioctl(int fd, unsigned long request, ...) {
    (void)request;
    return _fd_refuse(fd, ENOTTY);
}
