// poll over the runtime's descriptors (runtime/ready.cpp): a file is ready
// for reading and writing; a pipe's read end has POLLIN when it holds bytes
// and POLLHUP once no writer is left, its write end POLLOUT when PIPE_BUF
// bytes fit and POLLERR once no reader is left. A descriptor that is not
// open gives POLLNVAL; a negative one is passed over.
#include "ready.h"

#include <errno.h>
#include <poll.h>

namespace {

struct Request {
    pollfd* fds;
    nfds_t count;
};

short eventsOf(int state, short asked) {
    short events = 0;
    if ((state & kReadyData) != 0)
        events |= asked & (POLLIN | POLLRDNORM);
    if ((state & kReadyWrite) != 0)
        events |= asked & (POLLOUT | POLLWRNORM);
    // A pipe's closed other end: a hang-up for its reader, an error for its writer.
    if ((state & kReadyOtherEndClosed) != 0)
        events |= (state & kReadyWrite) != 0 && (state & kReadyRead) == 0 ? POLLERR : POLLHUP;
    return events;
}

int scanRequest(void* context, _ready_scan* scan) {
    auto* request = static_cast<Request*>(context);
    int ready = 0;
    for (nfds_t i = 0; i < request->count; ++i) {
        pollfd& entry = request->fds[i];
        entry.revents = 0;
        if (entry.fd < 0)
            continue;
        _wait_node** waiters;
        int state = _fd_readiness(entry.fd, &waiters);
        entry.revents = state < 0 ? POLLNVAL : eventsOf(state, entry.events);
        if (entry.revents != 0)
            ++ready;
        else
            _ready_watch(scan, waiters);
    }
    return ready;
}

} // namespace

extern "C" int poll(struct pollfd* fds, nfds_t nfds, int timeout) {
    if (fds == nullptr && nfds != 0) {
        errno = EFAULT;
        return -1;
    }
    if (nfds > 64) {
        errno = EINVAL;
        return -1;
    }
    Request request{fds, nfds};
    _ready_scan scan{scanRequest, &request, {}, 0};
    uint32_t ticks = timeout < 0 ? kWaitForever : _wait_ticks(static_cast<uint32_t>(timeout));
    return _ready_wait(&scan, ticks);
}
