/*
 * The module's <sys/socket.h>: the console has no network. The names and
 * records are those of a desktop system, so that programs compile; socket and
 * socketpair fail with EAFNOSUPPORT, as on a system built without any
 * address family, and since no descriptor can then be a socket, every call
 * on one fails with ENOTSOCK (EBADF when the descriptor is not open)
 * (runtime/socket.cpp).
 */
#ifndef RUNTIME_SYS_SOCKET_H
#define RUNTIME_SYS_SOCKET_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>
#include <sys/uio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The type of every address length in these calls, read and written through a pointer by accept,
   recvfrom, getsockname and getpeername. */
typedef uint32_t socklen_t;
typedef unsigned short sa_family_t;

/* The generic address that each call takes: a 2-byte family and 14 bytes of data, 16 in all, which
   a caller casts its own address record to. */
struct sockaddr {
    sa_family_t sa_family;
    char sa_data[14];
};

/* Large enough for any family's address. The padding is 128 less the family and the alignment
   field, so with a 4-byte unsigned long it is 122, and 2 + 122 + 4 makes 128 bytes. __ss_align
   also gives the record unsigned long's alignment. */
struct sockaddr_storage {
    sa_family_t ss_family;
    char __ss_padding[128 - sizeof(sa_family_t) - sizeof(unsigned long)];
    unsigned long __ss_align;
};

/* msg_iov points at msg_iovlen buffers of <sys/uio.h>, and msg_control at msg_controllen bytes of
   cmsghdr records. */
struct msghdr {
    void* msg_name;
    socklen_t msg_namelen;
    struct iovec* msg_iov;
    size_t msg_iovlen;
    void* msg_control;
    size_t msg_controllen;
    int msg_flags;
};

/* Each control message in msg_control starts with this. cmsg_len counts the header and its data. */
struct cmsghdr {
    size_t cmsg_len;
    int cmsg_level;
    int cmsg_type;
};

/* The value of SO_LINGER at level SOL_SOCKET. */
struct linger {
    int l_onoff;
    int l_linger;
};

/* The PF_ names equal the AF_ names, so either may be passed as socket's domain. */
#define AF_UNSPEC 0
#define AF_UNIX 1
#define AF_LOCAL AF_UNIX
#define AF_INET 2
#define AF_INET6 10
#define PF_UNSPEC AF_UNSPEC
#define PF_UNIX AF_UNIX
#define PF_LOCAL AF_LOCAL
#define PF_INET AF_INET
#define PF_INET6 AF_INET6

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define SOCK_SEQPACKET 5
/* OR'd into socket's type. They are the same bits as O_NONBLOCK-style EFD_NONBLOCK and
   TFD_NONBLOCK, and EPOLL_CLOEXEC, elsewhere in these headers. */
#define SOCK_NONBLOCK 04000
#define SOCK_CLOEXEC 02000000

#define SOL_SOCKET 1
#define SO_DEBUG 1
#define SO_REUSEADDR 2
#define SO_TYPE 3
#define SO_ERROR 4
#define SO_DONTROUTE 5
#define SO_BROADCAST 6
#define SO_SNDBUF 7
#define SO_RCVBUF 8
#define SO_KEEPALIVE 9
#define SO_OOBINLINE 10
#define SO_LINGER 13
#define SO_REUSEPORT 15
#define SO_RCVLOWAT 18
#define SO_SNDLOWAT 19
#define SO_RCVTIMEO 20
#define SO_SNDTIMEO 21
#define SO_ACCEPTCONN 30
#define SOMAXCONN 4096

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define MSG_CTRUNC 0x8
#define MSG_TRUNC 0x20
#define MSG_DONTWAIT 0x40
#define MSG_EOR 0x80
#define MSG_WAITALL 0x100
#define MSG_NOSIGNAL 0x4000

#define SHUT_RD 0
#define SHUT_WR 1
#define SHUT_RDWR 2

#define SCM_RIGHTS 1

int socket(int domain, int type, int protocol);
int socketpair(int domain, int type, int protocol, int fds[2]);
int bind(int fd, const struct sockaddr* address, socklen_t length);
int connect(int fd, const struct sockaddr* address, socklen_t length);
int listen(int fd, int backlog);
int accept(int fd, struct sockaddr* __restrict address, socklen_t* __restrict length);
int accept4(int fd, struct sockaddr* __restrict address, socklen_t* __restrict length, int flags);
ssize_t send(int fd, const void* buffer, size_t length, int flags);
ssize_t sendto(int fd, const void* buffer, size_t length, int flags,
               const struct sockaddr* address, socklen_t addressLength);
ssize_t sendmsg(int fd, const struct msghdr* message, int flags);
ssize_t recv(int fd, void* buffer, size_t length, int flags);
ssize_t recvfrom(int fd, void* __restrict buffer, size_t length, int flags,
                 struct sockaddr* __restrict address, socklen_t* __restrict addressLength);
ssize_t recvmsg(int fd, struct msghdr* message, int flags);
int getsockopt(int fd, int level, int name, void* __restrict value,
               socklen_t* __restrict length);
int setsockopt(int fd, int level, int name, const void* value, socklen_t length);
int getsockname(int fd, struct sockaddr* __restrict address, socklen_t* __restrict length);
int getpeername(int fd, struct sockaddr* __restrict address, socklen_t* __restrict length);
int shutdown(int fd, int how);
int sockatmark(int fd);

/* Several messages at once, as recvmsg and sendmsg each (runtime/socket_many.cpp). */
struct mmsghdr {
    struct msghdr msg_hdr;
    /* Set by the call to the byte count of that one message. */
    unsigned int msg_len;
};
/* Declared only, so recvmmsg can take a pointer without this header reading <time.h>. */
struct timespec;
int recvmmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags,
             struct timespec* timeout);
int sendmmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags);

#ifdef __cplusplus
}
#endif

#endif
