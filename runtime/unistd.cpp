// read, write, close, lseek, fsync and isatty over the descriptor table
// (runtime/fcntl.cpp) and its streams, 0, 1 and 2 being the standard ones; access and unlink on names, resolved
// as fopen resolves them. Failures give -1 with errno set.
#include "runtime/unistd_api.h"
#include "stdio_internal.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {

constexpr int kReads = 0x1; // the access bits of the open flags
constexpr int kWrites = 0x2;
constexpr int kAccessModes = 0x7; // R_OK | W_OK | X_OK; F_OK is 0

int failWith(int error) {
    errno = error;
    return -1;
}

// The stream of an open descriptor whose access allows `needed`; null with
// errno EBADF otherwise.
FILE* streamFor(int fd, int needed) {
    int32_t flags = 0;
    FILE* stream = _fd_stream(fd, &flags);
    if (stream == nullptr || (flags & needed) != needed) {
        errno = EBADF;
        return nullptr;
    }
    return stream;
}

bool exists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0;
}

} // namespace

extern "C" {

// A pipe's ends (runtime/pipe.cpp); weak, as stdio.cpp has them.
ssize_t _pipe_read(FILE* stream, void* buf, size_t count) __attribute__((weak));
ssize_t _pipe_write(FILE* stream, const void* buf, size_t count) __attribute__((weak));

ssize_t read(int fd, void* buf, size_t count) {
    FILE* stream = streamFor(fd, kReads);
    if (stream == nullptr)
        return -1;
    if (!runtime::isStandard(stream) && stream->type == _file_type_pipe)
        return _pipe_read(stream, buf, count);
    if (count == 0)
        return 0;
    size_t got = fread(buf, 1, count, stream);
    if (got == 0 && ferror(stream) != 0)
        return failWith(EIO);
    return static_cast<ssize_t>(got);
}

ssize_t write(int fd, const void* buf, size_t count) {
    FILE* stream = streamFor(fd, kWrites);
    if (stream == nullptr)
        return -1;
    if (!runtime::isStandard(stream) && stream->type == _file_type_pipe)
        return _pipe_write(stream, buf, count);
    if (count == 0)
        return 0;
    size_t put = fwrite(buf, 1, count, stream);
    // Nothing written at all is a failure; a short count is the caller's to retry.
    if (put == 0)
        return failWith(EIO);
    return static_cast<ssize_t>(put);
}

// The entry is freed in every case, also when fclose had already closed its
// stream (the descriptor then no longer stood for an open file: EBADF).
int close(int fd) {
    FILE* stream = streamFor(fd, 0);
    if (stream == nullptr) {
        _fd_release(fd);
        return -1;
    }
    // A descriptor fileno lent a stream goes; the stream stays the program's
    // to fclose, as on a system where the two are separate. So does one of
    // several descriptors for one stream (dup): the last one closes it.
    if (_fd_lent(fd) || _fd_shared(fd)) {
        _fd_release(fd);
        return 0;
    }
    int status = fclose(stream);
    _fd_release(fd);
    return status == 0 ? 0 : failWith(EIO);
}

off_t lseek(int fd, off_t offset, int whence) {
    FILE* stream = streamFor(fd, 0);
    if (stream == nullptr)
        return -1;
    if (runtime::isStandard(stream) || stream->type == _file_type_pipe)
        return failWith(ESPIPE);
    if (whence < SEEK_SET || whence > SEEK_END)
        return failWith(EINVAL);
    long position = _stream_seek(stream, static_cast<long>(offset), whence);
    if (position < 0)
        return failWith(EINVAL);
    return static_cast<off_t>(position);
}

int fsync(int fd) {
    FILE* stream = streamFor(fd, 0);
    if (stream == nullptr)
        return -1;
    if (!runtime::isStandard(stream) && stream->type == _file_type_pipe)
        return failWith(EINVAL);
    return fflush(stream) == 0 ? 0 : failWith(EIO);
}

// Every descriptor is a file on the firmware's file system.
int isatty(int fd) {
    if (streamFor(fd, 0) != nullptr)
        errno = ENOTTY;
    return 0;
}

// The file system keeps no permissions: a name that exists may be read,
// written and run.
int access(const char* path, int mode) {
    if (path == nullptr)
        return failWith(ENOENT);
    if ((mode & ~kAccessModes) != 0)
        return failWith(EINVAL);
    return exists(path) ? 0 : failWith(ENOENT);
}

int unlink(const char* path) {
    if (path == nullptr)
        return failWith(ENOENT);
    if (remove(path) == 0)
        return 0;
    // The firmware only says no: a name that is still there was refused.
    return failWith(exists(path) ? EACCES : ENOENT);
}

} // extern "C"
