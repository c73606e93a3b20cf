/*
 * The module's <sys/uio.h>: scattered reads and gathered writes over the
 * runtime's descriptors (runtime/uio.cpp). readv and writev move the buffers
 * in order, as one read or write each, and stop at the first short one.
 */
#ifndef RUNTIME_SYS_UIO_H
#define RUNTIME_SYS_UIO_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

struct iovec {
    void* iov_base;
    size_t iov_len;
};

#define IOV_MAX 1024
#ifndef UIO_MAXIOV
#define UIO_MAXIOV IOV_MAX
#endif

ssize_t readv(int fd, const struct iovec* vector, int count);
ssize_t writev(int fd, const struct iovec* vector, int count);

#ifdef __cplusplus
}
#endif

#endif
