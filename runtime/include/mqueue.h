/*
 * The module's <mqueue.h>: the kernel keeps no named message queues between
 * processes; mq_open fails with ENOSYS and the calls on a queue find none
 * (EBADF) (runtime/mqueue.cpp).
 */
#ifndef _MQUEUE_H
#define _MQUEUE_H

#include <fcntl.h>
#include <sys/types.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int mqd_t;
struct mq_attr {
    long mq_flags;
    long mq_maxmsg;
    long mq_msgsize;
    long mq_curmsgs;
};

mqd_t mq_open(const char* name, int flags, ...);
int mq_close(mqd_t queue);
int mq_unlink(const char* name);
int mq_getattr(mqd_t queue, struct mq_attr* attr);
int mq_setattr(mqd_t queue, const struct mq_attr* attr, struct mq_attr* old);
int mq_send(mqd_t queue, const char* message, size_t size, unsigned priority);
int mq_timedsend(mqd_t queue, const char* message, size_t size, unsigned priority,
                 const struct timespec* abstime);
ssize_t mq_receive(mqd_t queue, char* message, size_t size, unsigned* priority);
ssize_t mq_timedreceive(mqd_t queue, char* message, size_t size, unsigned* priority,
                        const struct timespec* abstime);

#ifdef __cplusplus
}
#endif

#endif
