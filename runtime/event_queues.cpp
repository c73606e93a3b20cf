// Descriptors that stand for kernel objects (event queues, counters and
// timers) need a kernel that makes them: this one has none, and they fail
// with ENOSYS, as on a system built without them. The calls on such a
// descriptor find none open (EBADF for a descriptor the runtime knows not
// to be one, EINVAL when it is some other descriptor).
#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/timerfd.h>

namespace {

int fail(int error) {
    errno = error;
    return -1;
}

// No descriptor is one of these: an open one is the wrong kind.
int notOne(int fd) {
    struct stat status;
    return fail(fstat(fd, &status) == 0 ? EINVAL : EBADF);
}

} // namespace

extern "C" {

int epoll_create(int size) {
    return size <= 0 ? fail(EINVAL) : fail(ENOSYS);
}

int epoll_create1(int flags) {
    (void)flags;
    return fail(ENOSYS);
}

int epoll_ctl(int epfd, int op, int fd, struct epoll_event* event) {
    (void)op;
    (void)fd;
    (void)event;
    return notOne(epfd);
}

int epoll_wait(int epfd, struct epoll_event* events, int count, int timeout) {
    (void)events;
    (void)count;
    (void)timeout;
    return notOne(epfd);
}

int epoll_pwait(int epfd, struct epoll_event* events, int count, int timeout, const sigset_t* mask) {
    (void)mask;
    return epoll_wait(epfd, events, count, timeout);
}

int eventfd(unsigned int initial, int flags) {
    (void)initial;
    (void)flags;
    return fail(ENOSYS);
}

int eventfd_read(int fd, eventfd_t* value) {
    (void)value;
    return notOne(fd);
}

int eventfd_write(int fd, eventfd_t value) {
    (void)value;
    return notOne(fd);
}

int timerfd_create(int clock, int flags) {
    (void)clock;
    (void)flags;
    return fail(ENOSYS);
}

int timerfd_settime(int fd, int flags, const struct itimerspec* value, struct itimerspec* old) {
    (void)flags;
    (void)value;
    (void)old;
    return notOne(fd);
}

int timerfd_gettime(int fd, struct itimerspec* value) {
    (void)value;
    return notOne(fd);
}

} // extern "C"
