// Pipes between the module's tasks: a ring of kPipeSize bytes in the tracked
// heap, two streams (its read end and its write end) and a descriptor for
// each. A read takes what is there, and waits while the pipe is empty and a
// write end is open; at the end of file (empty, no write end) it gives 0. A
// write waits while the pipe lacks room and puts up to PIPE_BUF bytes in one
// piece, as POSIX has it; with no read end left it raises SIGPIPE and fails
// with EPIPE. With O_NONBLOCK neither waits: EAGAIN instead. Waiting is on
// kernel semaphores (runtime/wait.cpp).
#include "lock.h"
#include "runtime/heap.h"
#include "stdio_internal.h"
#include "wait.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#ifndef PIPE_BUF
#define PIPE_BUF 512
#endif

namespace {

constexpr uint32_t kPipeSize = 4096;
constexpr uint32_t kAtomic = PIPE_BUF;

struct _pipe_t {
    uint8_t* ring;
    uint32_t head; // the next byte to read
    uint32_t used;
    bool readerOpen;
    bool writerOpen;
    _wait_node* waiting; // tasks waiting for a change
};

_pipe_t* pipeOf(FILE* stream) {
    return static_cast<_pipe_t*>(stream->data);
}

int fail(int error) {
    errno = error;
    return -1;
}

// Sleeps until the pipe changes (or ticks pass); false when the kernel had no
// semaphore to wait on. Called with nothing ready, found so in the critical
// section `lock` ends.
bool waitForChange(_pipe_t* pipe, uint32_t ticks) {
    _wait_record record;
    if (!_wait_begin(&record))
        return false;
    _wait_node node;
    _wait_node** list = &pipe->waiting;
    {
        runtime::CriticalSection lock;
        _wait_watch(list, &node, &record);
    }
    _wait_sleep(&record, ticks, &list, &node, 1);
    return true;
}

// Copies out up to count bytes; the caller holds the critical section.
uint32_t takeBytes(_pipe_t* pipe, uint8_t* out, uint32_t count) {
    uint32_t n = count < pipe->used ? count : pipe->used;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = pipe->ring[(pipe->head + i) % kPipeSize];
    pipe->head = (pipe->head + n) % kPipeSize;
    pipe->used -= n;
    return n;
}

uint32_t putBytes(_pipe_t* pipe, const uint8_t* in, uint32_t count) {
    uint32_t room = kPipeSize - pipe->used;
    uint32_t n = count < room ? count : room;
    for (uint32_t i = 0; i < n; ++i)
        pipe->ring[(pipe->head + pipe->used + i) % kPipeSize] = in[i];
    pipe->used += n;
    return n;
}

bool nonBlocking(FILE* stream) {
    return (stream->access & O_NONBLOCK) != 0;
}

// What one attempt at a transfer did.
enum class Step { Done, Wait };

// Takes what the pipe holds; Wait while it is empty and a writer may still come.
Step tryRead(_pipe_t* pipe, uint8_t* out, uint32_t count, uint32_t* moved) {
    runtime::CriticalSection lock;
    if (pipe->used == 0 && pipe->writerOpen)
        return Step::Wait;
    *moved = takeBytes(pipe, out, count);
    return Step::Done;
}

// Puts as much as fits, all at once for up to PIPE_BUF bytes; Wait when
// nothing may go in yet. *broken: no reader is left.
Step tryWrite(_pipe_t* pipe, const uint8_t* in, uint32_t count, uint32_t* moved, bool* broken) {
    runtime::CriticalSection lock;
    *broken = !pipe->readerOpen;
    if (*broken)
        return Step::Done;
    uint32_t room = kPipeSize - pipe->used;
    if (room == 0 || (count <= kAtomic && room < count))
        return Step::Wait;
    *moved = putBytes(pipe, in, count);
    return Step::Done;
}

void closeEnd(_pipe_t* pipe, bool reader) {
    bool last;
    {
        runtime::CriticalSection lock;
        if (reader)
            pipe->readerOpen = false;
        else
            pipe->writerOpen = false;
        last = !pipe->readerOpen && !pipe->writerOpen;
    }
    if (last) {
        _free(pipe->ring);
        _free(pipe);
    } else {
        _wait_wake_watchers(&pipe->waiting);
    }
}

FILE* newEnd(_pipe_t* pipe, int access) {
    auto* stream = static_cast<FILE*>(_malloc(sizeof(FILE)));
    if (stream != nullptr)
        *stream = {_file_type_pipe, pipe, 0, 0, access, 0, nullptr};
    return stream;
}

} // namespace

extern "C" {

// A new descriptor for a stream (runtime/fcntl.cpp).
int _fd_take(FILE* stream, int oflag);

ssize_t _pipe_read(FILE* stream, void* buf, size_t count) {
    if ((stream->access & O_RDONLY) == 0)
        return fail(EBADF);
    if (count == 0)
        return 0;
    _pipe_t* pipe = pipeOf(stream);
    uint32_t wanted = count > kPipeSize ? kPipeSize : static_cast<uint32_t>(count);
    uint32_t moved = 0;
    while (tryRead(pipe, static_cast<uint8_t*>(buf), wanted, &moved) == Step::Wait) {
        if (nonBlocking(stream))
            return fail(EAGAIN);
        if (!waitForChange(pipe, kWaitForever))
            return fail(EAGAIN);
    }
    if (moved > 0)
        _wait_wake_watchers(&pipe->waiting);
    return static_cast<ssize_t>(moved);
}

ssize_t _pipe_write(FILE* stream, const void* buf, size_t count) {
    if ((stream->access & O_WRONLY) == 0)
        return fail(EBADF);
    if (count == 0)
        return 0;
    _pipe_t* pipe = pipeOf(stream);
    auto* in = static_cast<const uint8_t*>(buf);
    size_t done = 0;
    while (done < count) {
        size_t left = count - done;
        uint32_t piece = left > kPipeSize ? kPipeSize : static_cast<uint32_t>(left);
        uint32_t moved = 0;
        bool broken = false;
        Step step = tryWrite(pipe, in + done, piece, &moved, &broken);
        if (broken) {
            if (done > 0)
                break;
            raise(SIGPIPE);
            return fail(EPIPE);
        }
        if (step == Step::Wait) {
            if (nonBlocking(stream)) {
                if (done > 0)
                    break;
                return fail(EAGAIN);
            }
            if (!waitForChange(pipe, kWaitForever))
                return done > 0 ? static_cast<ssize_t>(done) : fail(EAGAIN);
            continue;
        }
        done += moved;
        _wait_wake_watchers(&pipe->waiting);
        if (nonBlocking(stream))
            break;
    }
    return static_cast<ssize_t>(done);
}

// Whole elements through an end for fread and fwrite: a read waits for them
// all, as fread does, and stops short only at the end of file or on an error.
size_t _pipe_transfer(FILE* stream, void* ptr, size_t size, size_t count, bool reading) {
    size_t bytes = size * count;
    if (size == 0 || count == 0 || bytes / size != count)
        return 0;
    size_t done = 0;
    auto* at = static_cast<uint8_t*>(ptr);
    while (done < bytes) {
        ssize_t n = reading ? _pipe_read(stream, at + done, bytes - done)
                            : _pipe_write(stream, at + done, bytes - done);
        if (n < 0)
            stream->error = 1;
        if (n == 0)
            stream->eof = 1;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done / size;
}

// What one end allows now: bit 0 a read would not wait, bit 1 a write would
// not, bit 2 the other end is closed, bit 3 there are bytes to read.
int _pipe_state(FILE* stream) {
    _pipe_t* pipe = pipeOf(stream);
    runtime::CriticalSection lock;
    int state = 0;
    if ((stream->access & O_RDONLY) != 0) {
        if (pipe->used > 0 || !pipe->writerOpen)
            state |= 1;
        if (!pipe->writerOpen)
            state |= 4;
        if (pipe->used > 0)
            state |= 8;
    } else {
        if (kPipeSize - pipe->used >= kAtomic || !pipe->readerOpen)
            state |= 2;
        if (!pipe->readerOpen)
            state |= 4;
    }
    return state;
}

// The list a task that waits for this end's change joins.
_wait_node** _pipe_waiters(FILE* stream) {
    return &pipeOf(stream)->waiting;
}

size_t _pipe_available(FILE* stream) {
    runtime::CriticalSection lock;
    return pipeOf(stream)->used;
}

void _pipe_close(FILE* stream) {
    closeEnd(pipeOf(stream), (stream->access & O_RDONLY) != 0);
}

int pipe(int fildes[2]) {
    auto* record = static_cast<_pipe_t*>(_malloc(sizeof(_pipe_t)));
    auto* ring = static_cast<uint8_t*>(_malloc(kPipeSize));
    FILE* reader = record != nullptr ? newEnd(record, O_RDONLY) : nullptr;
    FILE* writer = record != nullptr ? newEnd(record, O_WRONLY) : nullptr;
    if (record == nullptr || ring == nullptr || reader == nullptr || writer == nullptr) {
        _free(writer);
        _free(reader);
        _free(ring);
        _free(record);
        return fail(ENOMEM);
    }
    *record = {ring, 0, 0, true, true, nullptr};
    int in = _fd_take(reader, O_RDONLY);
    int out = in >= 0 ? _fd_take(writer, O_WRONLY) : -1;
    if (out < 0) {
        int error = errno;
        if (in >= 0)
            close(in);
        else
            fclose(reader);
        fclose(writer);
        errno = error;
        return -1;
    }
    fildes[0] = in;
    fildes[1] = out;
    return 0;
}

int pipe2(int fildes[2], int flags) {
    if ((flags & ~(O_NONBLOCK | O_CLOEXEC)) != 0)
        return fail(EINVAL);
    if (pipe(fildes) != 0)
        return -1;
    for (int i = 0; i < 2; ++i) {
        if ((flags & O_NONBLOCK) != 0)
            fcntl(fildes[i], F_SETFL, fcntl(fildes[i], F_GETFL) | O_NONBLOCK);
        if ((flags & O_CLOEXEC) != 0)
            fcntl(fildes[i], F_SETFD, FD_CLOEXEC);
    }
    return 0;
}

} // extern "C"
