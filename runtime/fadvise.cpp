// posix_fadvise: advice the drive has no use for. POSIX lets a system ignore
// it; what is checked is what any system checks: an open descriptor, a
// known advice and a length that is not negative.
#include "open_descriptor.h"

#include <errno.h>
#include <fcntl.h>

extern "C" int posix_fadvise(int fd, off_t offset, off_t length, int advice) {
    (void)offset;
    int32_t flags = 0;
    if (_fd_stream(fd, &flags) == nullptr)
        return EBADF;
    if (length < 0 || advice < POSIX_FADV_NORMAL || advice > POSIX_FADV_NOREUSE)
        return EINVAL;
    return 0;
}
