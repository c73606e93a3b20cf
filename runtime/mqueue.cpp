// Named message queues are shared between processes by a kernel that keeps
// them: this one keeps none. Opening one fails with ENOSYS, as on a system
// built without them, removing one too, and a queue
// descriptor is never valid (EBADF).
#include <errno.h>
#include <mqueue.h>

namespace {

int badQueue() {
    errno = EBADF;
    return -1;
}

} // namespace

extern "C" {

mqd_t mq_open(const char* name, int flags, ...) {
    (void)name;
    (void)flags;
    errno = ENOSYS;
    return -1;
}

int mq_unlink(const char* name) {
    (void)name;
    errno = ENOSYS;
    return -1;
}

int mq_close(mqd_t queue) {
    (void)queue;
    return badQueue();
}

int mq_getattr(mqd_t queue, struct mq_attr* attr) {
    (void)queue;
    (void)attr;
    return badQueue();
}

int mq_setattr(mqd_t queue, const struct mq_attr* attr, struct mq_attr* old) {
    (void)queue;
    (void)attr;
    (void)old;
    return badQueue();
}

int mq_send(mqd_t queue, const char* message, size_t size, unsigned priority) {
    (void)queue;
    (void)message;
    (void)size;
    (void)priority;
    return badQueue();
}

int mq_timedsend(mqd_t queue, const char* message, size_t size, unsigned priority,
                 const struct timespec* abstime) {
    (void)abstime;
    return mq_send(queue, message, size, priority);
}

ssize_t mq_receive(mqd_t queue, char* message, size_t size, unsigned* priority) {
    (void)queue;
    (void)message;
    (void)size;
    (void)priority;
    return badQueue();
}

ssize_t mq_timedreceive(mqd_t queue, char* message, size_t size, unsigned* priority,
                        const struct timespec* abstime) {
    (void)abstime;
    return mq_receive(queue, message, size, priority);
}

} // extern "C"
