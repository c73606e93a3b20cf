// Sockets on a console without a network. No address family is supported, so
// socket and socketpair fail with EAFNOSUPPORT; no descriptor is then a
// socket, and every call on one fails with ENOTSOCK, or EBADF for a
// descriptor that is not open.
#include "open_descriptor.h"

#include <errno.h>
#include <sys/socket.h>

namespace {

// Sets errno to EAFNOSUPPORT and returns -1 for both calls that would create a socket, so no call
// in this file ever yields a new descriptor.
int noFamily() {
    errno = EAFNOSUPPORT;
    return -1;
}

} // namespace

extern "C" {

// Fails before looking at any argument, so every domain, type and protocol, even an unknown one,
// gets the same EAFNOSUPPORT.
int socket(int domain, int type, int protocol) {
    (void)domain;
    (void)type;
    (void)protocol;
    return noFamily();
}

// fds is never written, so after the -1 its two slots still hold whatever the caller put there and
// must not be used.
int socketpair(int domain, int type, int protocol, int fds[2]) {
    (void)domain;
    (void)type;
    (void)protocol;
    (void)fds;
    return noFamily();
}

// The address and its length are never read, so a null or short address still gets only the
// descriptor's error from _fd_refuse.
int bind(int fd, const struct sockaddr* address, socklen_t length) {
    (void)address;
    (void)length;
    return _fd_refuse(fd, ENOTSOCK);
}

int connect(int fd, const struct sockaddr* address, socklen_t length) {
    (void)address;
    (void)length;
    return _fd_refuse(fd, ENOTSOCK);
}

int listen(int fd, int backlog) {
    (void)backlog;
    return _fd_refuse(fd, ENOTSOCK);
}

int accept(int fd, struct sockaddr* address, socklen_t* length) {
    (void)address;
    (void)length;
    return _fd_refuse(fd, ENOTSOCK);
}

// Drops the flags and hands the call to accept, so both answer alike for the same descriptor.
int accept4(int fd, struct sockaddr* address, socklen_t* length, int flags) {
    (void)flags;
    return accept(fd, address, length);
}

ssize_t send(int fd, const void* buffer, size_t length, int flags) {
    (void)buffer;
    (void)length;
    (void)flags;
    return _fd_refuse(fd, ENOTSOCK);
}

// Drops the destination and forwards to send, so the answer depends on fd alone.
ssize_t sendto(int fd, const void* buffer, size_t length, int flags, const struct sockaddr* address,
               socklen_t addressLength) {
    (void)address;
    (void)addressLength;
    return send(fd, buffer, length, flags);
}

ssize_t sendmsg(int fd, const struct msghdr* message, int flags) {
    (void)message;
    (void)flags;
    return _fd_refuse(fd, ENOTSOCK);
}

ssize_t recv(int fd, void* buffer, size_t length, int flags) {
    (void)buffer;
    (void)length;
    (void)flags;
    return _fd_refuse(fd, ENOTSOCK);
}

// Forwards to recv the same way; address and addressLength are left unwritten.
ssize_t recvfrom(int fd, void* buffer, size_t length, int flags, struct sockaddr* address,
                 socklen_t* addressLength) {
    (void)address;
    (void)addressLength;
    return recv(fd, buffer, length, flags);
}

ssize_t recvmsg(int fd, struct msghdr* message, int flags) {
    (void)message;
    (void)flags;
    return _fd_refuse(fd, ENOTSOCK);
}

int getsockopt(int fd, int level, int name, void* value, socklen_t* length) {
    (void)level;
    (void)name;
    (void)value;
    (void)length;
    return _fd_refuse(fd, ENOTSOCK);
}

int setsockopt(int fd, int level, int name, const void* value, socklen_t length) {
    (void)level;
    (void)name;
    (void)value;
    (void)length;
    return _fd_refuse(fd, ENOTSOCK);
}

int getsockname(int fd, struct sockaddr* address, socklen_t* length) {
    (void)address;
    (void)length;
    return _fd_refuse(fd, ENOTSOCK);
}

int getpeername(int fd, struct sockaddr* address, socklen_t* length) {
    (void)address;
    (void)length;
    return _fd_refuse(fd, ENOTSOCK);
}

int shutdown(int fd, int how) {
    (void)how;
    return _fd_refuse(fd, ENOTSOCK);
}

// Answers -1 with errno set, like the other calls, and never the 0 or 1 of a mark.
int sockatmark(int fd) {
    return _fd_refuse(fd, ENOTSOCK);
}

} // extern "C"
