// Several messages in one call: no descriptor here is a socket, so each
// fails as recvmsg and sendmsg do (ENOTSOCK, or EBADF when none is open).
#include "open_descriptor.h"

#include <errno.h>
#include <sys/socket.h>

extern "C" {

int recvmmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags,
             struct timespec* timeout) {
    (void)messages;
    (void)count;
    (void)flags;
    (void)timeout;
    return _fd_refuse(fd, ENOTSOCK);
}

int sendmmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags) {
    (void)messages;
    (void)count;
    (void)flags;
    return _fd_refuse(fd, ENOTSOCK);
}

} // extern "C"
