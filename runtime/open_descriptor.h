// For the calls that a console without the facility refuses: the errno of a
// call on a descriptor that cannot be of the kind asked for. EBADF when fd is
// not open, as POSIX checks that first; `kind` (ENOTSOCK, ENOTTY...) when it
// is open but of another kind.
#ifndef RUNTIME_OPEN_DESCRIPTOR_H
#define RUNTIME_OPEN_DESCRIPTOR_H

#include "stdio_internal.h"

#include <errno.h>

inline int _fd_refuse(int fd, int kind) {
    int32_t flags = 0;
    errno = _fd_stream(fd, &flags) != nullptr ? kind : EBADF;
    return -1;
}

#endif
