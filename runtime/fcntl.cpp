// Numeric descriptors: 0, 1 and 2 are stdin, stdout and stderr; from 3 on,
// indices into a table of streams that grows on demand. An entry is freed
// only by close (runtime/unistd.cpp); fclose of its stream leaves it taken.
// fileno gives every stream a descriptor, taking an entry for one that has
// none.
#include "runtime/heap.h"
#include "stdio_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

struct _fd_t {
    FILE* stream;
    int32_t flags;
    // The stream has been closed: the entry stays taken, but its stream is
    // handed out no more (its address may already belong to another stream).
    bool closed;
    // fileno made the entry for a stream fopen opened: fclose frees it.
    bool lent;
};

_fd_t* _fd_list;
uint32_t _fd_count;

// The standard descriptors: their streams are filled in at each use, so that
// nothing needs initialising at start.
constexpr int kStandard = 3;
_fd_t _fd_standard[kStandard];

constexpr int kAccessMask = 0x3;
constexpr int kDescriptorFlag = 0x800;
constexpr int kStatusFlags = 0x397;
constexpr int kUnsupported = 27;

// The file exists (created or truncated as the flags ask); false when it cannot be.
bool prepareFile(const char* path, int oflag) {
    FILE* probe = fopen(path, "rb");
    if (probe != nullptr)
        fclose(probe);
    bool create = (oflag & O_CREAT) != 0 && probe == nullptr;
    // An existing file is truncated whenever it is asked for, with or without O_CREAT.
    bool truncate = probe != nullptr && (oflag & O_TRUNC) != 0;
    if (probe == nullptr && !create)
        return false;
    if (create || truncate) {
        FILE* made = fopen(path, "wb");
        if (made == nullptr)
            return false;
        fclose(made);
    }
    return true;
}

const char* modeFor(int oflag) {
    bool append = (oflag & O_APPEND) != 0;
    switch (oflag & kAccessMask) {
    case O_WRONLY:
        return append ? "ab" : "wb";
    case O_RDWR:
        return append ? "ab+" : "rb+";
    default:
        return "rb";
    }
}

int takeEntry(FILE* stream, int oflag) {
    for (uint32_t i = 0; i < _fd_count; ++i) {
        if (_fd_list[i].stream == nullptr) {
            _fd_list[i] = {stream, oflag, false, false};
            return static_cast<int>(i) + kStandard;
        }
    }
    uint32_t count = _fd_count == 0 ? 8 : _fd_count * 2;
    auto* grown = static_cast<_fd_t*>(_realloc(_fd_list, count * sizeof(_fd_t)));
    if (grown == nullptr)
        return -1;
    memset(grown + _fd_count, 0, (count - _fd_count) * sizeof(_fd_t));
    uint32_t index = _fd_count;
    grown[index] = {stream, oflag, false, false};
    _fd_list = grown;
    _fd_count = count;
    return static_cast<int>(index) + kStandard;
}

_fd_t* entryOf(int fd) {
    if (fd >= 0 && fd < kStandard) {
        _fd_t* entry = &_fd_standard[fd];
        entry->stream = reinterpret_cast<FILE*>(reinterpret_cast<uint8_t*>(&_stream_reserved) + fd);
        if (entry->flags == 0)
            entry->flags = fd == 0 ? O_RDONLY : O_WRONLY;
        return entry;
    }
    uint32_t index = static_cast<uint32_t>(fd - kStandard);
    if (fd < 0 || index >= _fd_count || _fd_list[index].stream == nullptr)
        return nullptr;
    return &_fd_list[index];
}

int unsupported() {
    errno = kUnsupported;
    return -1;
}

} // namespace

extern "C" {

void _fd_stream_closed(FILE* stream) {
    for (uint32_t i = 0; i < _fd_count; ++i) {
        if (_fd_list[i].stream != stream)
            continue;
        if (_fd_list[i].lent)
            _fd_list[i] = {nullptr, 0, false, false};
        else
            _fd_list[i].closed = true;
    }
}

FILE* _fd_stream(int fd, int32_t* flags) {
    _fd_t* entry = entryOf(fd);
    if (entry == nullptr || entry->closed)
        return nullptr;
    *flags = entry->flags;
    return entry->stream;
}

// A standard descriptor stays closed: its entry is never handed out again.
bool _fd_release(int fd) {
    _fd_t* entry = entryOf(fd);
    if (entry == nullptr)
        return false;
    if (fd < kStandard)
        entry->closed = true;
    else
        *entry = {nullptr, 0, false, false};
    return true;
}

bool _fd_lent(int fd) {
    _fd_t* entry = entryOf(fd);
    return entry != nullptr && entry->lent;
}

int open(const char* path, int oflag, ...) {
    if (path == nullptr || !prepareFile(path, oflag))
        return -1;
    FILE* stream = fopen(path, modeFor(oflag));
    if (stream == nullptr)
        return -1;
    int fd = takeEntry(stream, oflag);
    if (fd < 0)
        fclose(stream);
    return fd;
}

FILE* fdopen(int fd, const char* mode) {
    _fd_t* entry = entryOf(fd);
    if (entry == nullptr || entry->closed || mode == nullptr)
        return nullptr;
    bool reads = strchr(mode, 'r') != nullptr;
    bool writes = strchr(mode, 'w') != nullptr;
    switch (entry->flags & kAccessMask) {
    case O_RDONLY:
        return writes ? nullptr : entry->stream;
    case O_WRONLY:
        return reads ? nullptr : entry->stream;
    case O_RDWR:
        return reads && writes ? entry->stream : nullptr;
    default:
        return nullptr;
    }
}

// A stream without a descriptor gets one, with the access its mode gave it.
int fileno(FILE* stream) {
    if (stream == nullptr) {
        errno = EBADF;
        return -1;
    }
    for (int fd = 0; fd < kStandard; ++fd)
        if (entryOf(fd)->stream == stream)
            return fd;
    for (uint32_t i = 0; i < _fd_count; ++i)
        if (_fd_list[i].stream == stream && !_fd_list[i].closed)
            return static_cast<int>(i) + kStandard;
    int access = runtime::isStandard(stream) ? O_WRONLY : stream->access;
    int fd = takeEntry(stream, access != 0 ? access : O_RDONLY);
    if (fd < 0)
        errno = ENOMEM;
    else
        _fd_list[fd - kStandard].lent = true;
    return fd;
}

int fcntl(int fildes, int cmd, ...) {
    _fd_t* entry = entryOf(fildes);
    if (entry == nullptr)
        return unsupported();
    va_list args;
    va_start(args, cmd);
    int argument = (cmd == F_SETFD || cmd == F_SETFL) ? va_arg(args, int) : 0;
    va_end(args);
    switch (cmd) {
    case F_GETFD:
        return entry->flags & kDescriptorFlag;
    case F_SETFD:
        entry->flags = (entry->flags & ~kDescriptorFlag) | (argument & kDescriptorFlag);
        return 0;
    case F_GETFL:
        return entry->flags & kStatusFlags;
    case F_SETFL:
        if ((argument & kAccessMask) != (entry->flags & kAccessMask))
            return unsupported();
        entry->flags = (entry->flags & ~kStatusFlags) | (argument & kStatusFlags);
        return 0;
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
        return -1;
    case F_SETOWN:
    case F_GETOWN:
        errno = -1;
        return -1;
    default:
        return unsupported();
    }
}

} // extern "C"
