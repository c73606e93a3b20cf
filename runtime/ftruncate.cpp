// ftruncate over the firmware's files, which cannot be cut short in place: a
// longer file gets zeros at its end; a shorter one is written anew with its
// first `length` bytes (read into the heap first) and opened again as the
// stream had it. The stream's position stays where it was. Another stream
// open on the same file at the time keeps its own handle, which the firmware
// does not tell of the change.
#include "runtime/firmware.h"
#include "runtime/heap.h"
#include "stdio_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr uint32_t kZeros = 256;

int fail(int error) {
    errno = error;
    return -1;
}

bool extend(void* handle, long from, long to) {
    static const uint8_t zeros[kZeros] = {};
    if (fsys_fseek(handle, from, SEEK_SET) < 0)
        return false;
    for (long at = from; at < to;) {
        uint32_t piece = to - at < long{kZeros} ? static_cast<uint32_t>(to - at) : kZeros;
        if (fsys_fwrite(zeros, 1, piece, handle) != static_cast<int32_t>(piece))
            return false;
        at += piece;
    }
    return true;
}

// The file holds its first `length` bytes only; the stream's handle is a new one.
bool shorten(FILE* stream, long length) {
    uint8_t* kept = nullptr;
    if (length > 0) {
        kept = static_cast<uint8_t*>(_malloc(static_cast<size_t>(length)));
        if (kept == nullptr) {
            errno = ENOMEM;
            return false;
        }
        if (fsys_fseek(stream->data, 0, SEEK_SET) < 0 ||
            fsys_fread(kept, 1, static_cast<uint32_t>(length), stream->data) != length) {
            _free(kept);
            errno = EIO;
            return false;
        }
    }
    fsys_fclose(stream->data);
    void* fresh = fsys_fopen(stream->path, "wb");
    bool written = fresh != nullptr &&
                   (length == 0 || fsys_fwrite(kept, 1, static_cast<uint32_t>(length), fresh) ==
                                       length);
    if (fresh != nullptr)
        fsys_fclose(fresh);
    _free(kept);
    // Opened again for what the stream does, without truncating.
    bool append = (stream->access & O_APPEND) != 0;
    stream->data = fsys_fopen(stream->path, append ? "ab+" : "rb+");
    if (stream->data == nullptr || !written) {
        stream->error = 1;
        errno = EIO;
        return false;
    }
    return true;
}

} // namespace

extern "C" int ftruncate(int fd, off_t length) {
    int32_t flags = 0;
    FILE* stream = _fd_stream(fd, &flags);
    if (stream == nullptr)
        return fail(EBADF);
    if (length < 0)
        return fail(EINVAL);
    if ((flags & O_WRONLY) == 0 || runtime::isStandard(stream) ||
        stream->type != _file_type_file)
        return fail(EINVAL);
    if (stream->path == nullptr)
        return fail(EIO);
    long here = ftell(stream);
    long size = _stream_seek(stream, 0, SEEK_END);
    if (here < 0 || size < 0)
        return fail(EIO);
    bool done = length == size || (length > size ? extend(stream->data, size, length)
                                                 : shorten(stream, length));
    if (stream->data != nullptr)
        fsys_fseek(stream->data, here, SEEK_SET);
    stream->eof = 0;
    return done ? 0 : fail(errno != 0 ? errno : EIO);
}
