// select and pselect over the runtime's descriptors (runtime/ready.cpp):
// files are always ready; a pipe's read end is ready when it holds bytes or
// has no writer left, its write end when PIPE_BUF bytes fit or no reader is
// left. No descriptor has exceptional conditions. The time-out counts in the
// kernel's ticks of 10 ms, rounded up; with no descriptor, select sleeps.
#include "ready.h"

#include <errno.h>
#include <string.h>
#include <sys/select.h>

namespace {

struct Sets {
    int count;
    fd_set* read;
    fd_set* write;
    fd_set* except;
    fd_set readOut, writeOut, exceptOut;
};

bool inSet(const fd_set* set, int fd) {
    return set != nullptr && FD_ISSET(fd, set);
}

int scanSets(void* context, _ready_scan* scan) {
    auto* sets = static_cast<Sets*>(context);
    FD_ZERO(&sets->readOut);
    FD_ZERO(&sets->writeOut);
    FD_ZERO(&sets->exceptOut);
    int ready = 0;
    for (int fd = 0; fd < sets->count; ++fd) {
        bool reads = inSet(sets->read, fd), writes = inSet(sets->write, fd);
        if (!reads && !writes && !inSet(sets->except, fd))
            continue;
        _wait_node** waiters;
        int state = _fd_readiness(fd, &waiters);
        if (state < 0) {
            errno = EBADF;
            return -1;
        }
        bool any = false;
        if (reads && (state & (kReadyRead | kReadyOtherEndClosed)) != 0) {
            FD_SET(fd, &sets->readOut);
            ++ready;
            any = true;
        }
        if (writes && (state & kReadyWrite) != 0) {
            FD_SET(fd, &sets->writeOut);
            ++ready;
            any = true;
        }
        if (!any)
            _ready_watch(scan, waiters);
    }
    return ready;
}

void giveBack(fd_set* set, const fd_set* out) {
    if (set != nullptr)
        *set = *out;
}

int selectFor(int nfds, fd_set* readfds, fd_set* writefds, fd_set* errorfds, uint32_t ticks) {
    if (nfds < 0 || nfds > FD_SETSIZE) {
        errno = EINVAL;
        return -1;
    }
    Sets sets{nfds, readfds, writefds, errorfds, {}, {}, {}};
    _ready_scan scan{scanSets, &sets, {}, 0};
    int ready = _ready_wait(&scan, ticks);
    if (ready < 0)
        return -1;
    giveBack(readfds, &sets.readOut);
    giveBack(writefds, &sets.writeOut);
    giveBack(errorfds, &sets.exceptOut);
    return ready;
}

// The time-out as ticks; false for one POSIX refuses.
bool ticksOf(long seconds, long fraction, long perMs, long limit, uint32_t* ticks) {
    if (seconds < 0 || fraction < 0 || fraction >= limit)
        return false;
    uint64_t ms = uint64_t(seconds) * 1000 + uint64_t(fraction + perMs - 1) / uint64_t(perMs);
    // Beyond what the kernel's clock counts: no time-out at all.
    *ticks = ms >= 0xFFFFFFF0ull ? kWaitForever : _wait_ticks(uint32_t(ms));
    return true;
}

} // namespace

extern "C" {

int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* errorfds,
           struct timeval* timeout) {
    uint32_t ticks = kWaitForever;
    if (timeout != nullptr &&
        !ticksOf(timeout->tv_sec, timeout->tv_usec, 1000, 1000000, &ticks)) {
        errno = EINVAL;
        return -1;
    }
    return selectFor(nfds, readfds, writefds, errorfds, ticks);
}

// Signals are delivered within the module at once (raise): there is no
// signal a mask could hold off during the wait, so the mask is not changed.
int pselect(int nfds, fd_set* readfds, fd_set* writefds, fd_set* errorfds,
            const struct timespec* timeout, const sigset_t* sigmask) {
    (void)sigmask;
    uint32_t ticks = kWaitForever;
    if (timeout != nullptr &&
        !ticksOf(timeout->tv_sec, timeout->tv_nsec, 1000000, 1000000000, &ticks)) {
        errno = EINVAL;
        return -1;
    }
    return selectFor(nfds, readfds, writefds, errorfds, ticks);
}

} // extern "C"
