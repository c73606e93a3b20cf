// Numeric descriptors: 0, 1 and 2 are stdin, stdout and stderr until they are
// closed or given another file (dup2); from 3 on, indices into a table of
// streams that grows on demand. An entry is freed only by close
// (runtime/unistd.cpp); fclose of its stream leaves it taken. fileno gives
// every stream a descriptor, taking an entry for one that has none. Several
// descriptors may stand for one stream (dup): they share its position, and
// the stream is closed with the last of them. A new descriptor is the lowest
// free one, as POSIX has it.
#include "lock.h"
#include "runtime/heap.h"
#include "stdio_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

extern "C" {
FILE* _fd_standard_target(FILE* stream);
void _fd_table_release(void);
// AppMain's hook for the table (runtime/entry_point.cpp).
extern void (*_exit_release_descriptors)(void);
}

namespace {

struct _fd_t {
    FILE* stream; // null in a standard entry: its standard stream
    int32_t flags;
    // The stream has been closed (or the standard descriptor): the entry
    // stays taken, but its stream is handed out no more (its address may
    // already belong to another stream).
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

constexpr int kAccessMask = O_ACCMODE;
constexpr int kDescriptorFlag = FD_CLOEXEC;
constexpr int kStatusFlags = O_ACCMODE | O_APPEND | O_NONBLOCK | O_SYNC | O_DSYNC;
// The most descriptors the table holds (select's sets name no more).
constexpr uint32_t kMostEntries = 64 - kStandard;

int fail(int error) {
    errno = error;
    return -1;
}

// The file exists (created or truncated as the flags ask); false with errno
// set when it cannot be.
bool prepareFile(const char* path, int oflag) {
    FILE* probe = fopen(path, "rb");
    if (probe != nullptr)
        fclose(probe);
    if (probe != nullptr && (oflag & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
        errno = EEXIST;
        return false;
    }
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

bool standardFree(int fd) {
    return _fd_standard[fd].closed;
}

// The lowest free descriptor from `lowest` on, taken for the stream; -1 with
// errno EMFILE or ENOMEM when there is none. Tasks open and close files
// side by side (a pipe's reader on one, the program on another): the table
// changes in a critical section.
int takeEntry(FILE* stream, int oflag, int lowest = 0) {
    runtime::CriticalSection lock;
    const _fd_t taken = {stream, oflag, false, false};
    for (int fd = lowest; fd < kStandard; ++fd) {
        if (standardFree(fd)) {
            _fd_standard[fd] = taken;
            // The standard stream follows its descriptor to the new file.
            _stream_standard_target = _fd_standard_target;
            return fd;
        }
    }
    uint32_t first = lowest > kStandard ? static_cast<uint32_t>(lowest - kStandard) : 0;
    for (uint32_t i = first; i < _fd_count; ++i) {
        if (_fd_list[i].stream == nullptr) {
            _fd_list[i] = taken;
            return static_cast<int>(i) + kStandard;
        }
    }
    if (first >= kMostEntries || _fd_count >= kMostEntries)
        return fail(EMFILE);
    uint32_t count = _fd_count == 0 ? 8 : _fd_count * 2;
    while (count <= first)
        count *= 2;
    if (count > kMostEntries)
        count = kMostEntries;
    auto* grown = static_cast<_fd_t*>(_realloc(_fd_list, count * sizeof(_fd_t)));
    if (grown == nullptr)
        return fail(ENOMEM);
    _exit_release_descriptors = _fd_table_release;
    memset(grown + _fd_count, 0, (count - _fd_count) * sizeof(_fd_t));
    uint32_t index = _fd_count > first ? _fd_count : first;
    grown[index] = taken;
    _fd_list = grown;
    _fd_count = count;
    return static_cast<int>(index) + kStandard;
}

_fd_t* entryOf(int fd) {
    if (fd >= 0 && fd < kStandard) {
        _fd_t* entry = &_fd_standard[fd];
        if (entry->stream == nullptr && !entry->closed) {
            entry->stream =
                reinterpret_cast<FILE*>(reinterpret_cast<uint8_t*>(&_stream_reserved) + fd);
            entry->flags = fd == 0 ? O_RDONLY : O_WRONLY;
        }
        return entry;
    }
    uint32_t index = static_cast<uint32_t>(fd - kStandard);
    if (fd < 0 || index >= _fd_count || _fd_list[index].stream == nullptr)
        return nullptr;
    return &_fd_list[index];
}

// An open descriptor's entry; null with errno EBADF otherwise.
_fd_t* openEntry(int fd) {
    _fd_t* entry = entryOf(fd);
    if (entry == nullptr || entry->closed) {
        errno = EBADF;
        return nullptr;
    }
    return entry;
}

int duplicate(int fd, int lowest, bool closeOnExec) {
    _fd_t* entry = openEntry(fd);
    if (entry == nullptr)
        return -1;
    if (lowest < 0 || lowest >= static_cast<int>(kMostEntries) + kStandard)
        return fail(EINVAL);
    FILE* stream = entry->stream;
    int flags = (entry->flags & ~kDescriptorFlag) | (closeOnExec ? kDescriptorFlag : 0);
    return takeEntry(stream, flags, lowest);
}

// Where a record lock would start: -1 with errno EINVAL when before the file.
bool lockRegionValid(FILE* stream, const struct flock* lock) {
    long base = 0;
    if (lock->l_whence == SEEK_CUR || lock->l_whence == SEEK_END) {
        if (runtime::isStandard(stream) || stream->type == _file_type_pipe)
            return true;
        long here = ftell(stream);
        base = here;
        if (lock->l_whence == SEEK_END) {
            base = _stream_seek(stream, 0, SEEK_END);
            _stream_seek(stream, here, SEEK_SET);
        }
        if (base < 0)
            base = 0;
    }
    int64_t start = int64_t{base} + lock->l_start;
    if (lock->l_len < 0)
        start += lock->l_len;
    return start >= 0;
}

// One process holds every lock, and its own locks never conflict: a lock
// asked for is granted at once, and none stands in another's way. What is
// checked is what POSIX checks of the request itself.
int recordLock(_fd_t* entry, int cmd, struct flock* lock) {
    if (lock == nullptr)
        return fail(EFAULT);
    if (lock->l_type != F_RDLCK && lock->l_type != F_WRLCK && lock->l_type != F_UNLCK)
        return fail(EINVAL);
    if (lock->l_whence != SEEK_SET && lock->l_whence != SEEK_CUR && lock->l_whence != SEEK_END)
        return fail(EINVAL);
    if (!lockRegionValid(entry->stream, lock))
        return fail(EINVAL);
    if (cmd == F_GETLK) {
        lock->l_type = F_UNLCK;
        return 0;
    }
    int access = entry->flags & kAccessMask;
    if (lock->l_type == F_RDLCK && (access & O_RDONLY) == 0)
        return fail(EBADF);
    if (lock->l_type == F_WRLCK && (access & O_WRONLY) == 0)
        return fail(EBADF);
    return 0;
}

} // namespace

extern "C" {

void _fd_stream_closed(FILE* stream) {
    runtime::CriticalSection lock;
    for (uint32_t i = 0; i < _fd_count; ++i) {
        if (_fd_list[i].stream != stream)
            continue;
        if (_fd_list[i].lent)
            _fd_list[i] = {nullptr, 0, false, false};
        else
            _fd_list[i].closed = true;
    }
    for (_fd_t& entry : _fd_standard)
        if (entry.stream == stream && !runtime::isStandard(stream))
            entry.closed = true;
}

FILE* _fd_stream(int fd, int32_t* flags) {
    _fd_t* entry = entryOf(fd);
    if (entry == nullptr || entry->closed)
        return nullptr;
    *flags = entry->flags;
    return entry->stream;
}

// A standard descriptor's entry stays, closed, until a new descriptor takes it.
bool _fd_release(int fd) {
    runtime::CriticalSection lock;
    _fd_t* entry = entryOf(fd);
    if (entry == nullptr)
        return false;
    if (fd < kStandard) {
        entry->closed = true;
        return true;
    }
    *entry = {nullptr, 0, false, false};
    return true;
}

bool _fd_lent(int fd) {
    _fd_t* entry = entryOf(fd);
    return entry != nullptr && entry->lent;
}

// Whether another open descriptor stands for descriptor fd's stream.
bool _fd_shared(int fd) {
    _fd_t* entry = entryOf(fd);
    if (entry == nullptr || entry->stream == nullptr)
        return false;
    for (int other = 0; other < kStandard; ++other) {
        _fd_t* standard = entryOf(other);
        if (other != fd && !standard->closed && standard->stream == entry->stream)
            return true;
    }
    for (uint32_t i = 0; i < _fd_count; ++i)
        if (&_fd_list[i] != entry && !_fd_list[i].closed && _fd_list[i].stream == entry->stream)
            return true;
    return false;
}

// The stream a standard stream's transfers go to once its descriptor has
// been given another file (dup2); null while it is still its own.
FILE* _fd_standard_target(FILE* stream) {
    auto* address = reinterpret_cast<uint8_t*>(stream);
    int fd = static_cast<int>(address - reinterpret_cast<uint8_t*>(&_stream_reserved));
    if (fd < 0 || fd >= kStandard)
        return nullptr;
    _fd_t* entry = &_fd_standard[fd];
    if (entry->stream == nullptr || entry->closed || entry->stream == stream)
        return nullptr;
    return entry->stream;
}

// Descriptors' bookkeeping goes with the module: what remains held at its end
// is the program's streams, not the table (called from AppMain, once the
// table was made).
void _fd_table_release(void) {
    _free(_fd_list);
    _fd_list = nullptr;
    _fd_count = 0;
    memset(_fd_standard, 0, sizeof _fd_standard);
}

// A new descriptor for a stream the runtime opened (a pipe's end); -1 with
// errno set when none is free.
int _fd_take(FILE* stream, int oflag) {
    return takeEntry(stream, oflag);
}

int open(const char* path, int oflag, ...) {
    if (path == nullptr)
        return fail(EFAULT);
    if (!prepareFile(path, oflag))
        return -1;
    FILE* stream = fopen(path, modeFor(oflag));
    if (stream == nullptr)
        return -1;
    int flags = oflag & (kStatusFlags | kDescriptorFlag | O_CREAT | O_TRUNC | O_EXCL | O_NOCTTY);
    stream->access |= oflag & O_NONBLOCK;
    int fd = takeEntry(stream, flags);
    if (fd < 0) {
        int error = errno;
        fclose(stream);
        errno = error;
    }
    return fd;
}

int creat(const char* path, mode_t mode) {
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

// The descriptor's own stream, when the mode asks for no more than the
// descriptor's access allows ("r" of a descriptor open for both is fine).
FILE* fdopen(int fd, const char* mode) {
    _fd_t* entry = entryOf(fd);
    if (entry == nullptr || entry->closed) {
        errno = EBADF;
        return nullptr;
    }
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        errno = EINVAL;
        return nullptr;
    }
    bool update = strchr(mode, '+') != nullptr;
    int needed = (mode[0] == 'r' || update ? O_RDONLY : 0) | (mode[0] != 'r' || update ? O_WRONLY : 0);
    if ((entry->flags & needed) != needed) {
        errno = EINVAL;
        return nullptr;
    }
    return entry->stream;
}

// A stream without a descriptor gets one, with the access its mode gave it.
int fileno(FILE* stream) {
    if (stream == nullptr)
        return fail(EBADF);
    // A standard stream's descriptor is its own, wherever dup2 led it.
    int standard = static_cast<int>(reinterpret_cast<uint8_t*>(stream) -
                                    reinterpret_cast<uint8_t*>(&_stream_reserved));
    if (runtime::isStandard(stream) && standard < kStandard)
        return entryOf(standard)->closed ? fail(EBADF) : standard;
    for (int fd = 0; fd < kStandard; ++fd) {
        _fd_t* entry = entryOf(fd);
        if (entry->stream == stream && !entry->closed)
            return fd;
    }
    for (uint32_t i = 0; i < _fd_count; ++i)
        if (_fd_list[i].stream == stream && !_fd_list[i].closed)
            return static_cast<int>(i) + kStandard;
    // The debug line ("COM0") is written to only.
    int access = runtime::isStandard(stream) ? O_WRONLY : stream->access;
    int fd = takeEntry(stream, access != 0 ? access : O_RDONLY);
    if (fd >= 0)
        entryOf(fd)->lent = true;
    return fd;
}

int dup(int fd) {
    return duplicate(fd, 0, false);
}

// fd2 is closed first, as close would close it, unless it is fd itself.
int dup2(int fd, int fd2) {
    _fd_t* entry = openEntry(fd);
    if (entry == nullptr)
        return -1;
    if (fd2 < 0 || fd2 >= static_cast<int>(kMostEntries) + kStandard)
        return fail(EBADF);
    if (fd == fd2)
        return fd2;
    _fd_t* old = entryOf(fd2);
    if (old != nullptr && !old->closed) {
        int error = errno;
        close(fd2);
        errno = error;
    } else if (old != nullptr) {
        _fd_release(fd2);
    }
    // The table may have moved meanwhile.
    entry = entryOf(fd);
    int taken = takeEntry(entry->stream, entry->flags & ~kDescriptorFlag, fd2);
    if (taken >= 0 && taken != fd2) {
        _fd_release(taken);
        return fail(EBADF);
    }
    return taken;
}

int dup3(int fd, int fd2, int flags) {
    if (fd == fd2 || (flags & ~O_CLOEXEC) != 0)
        return fail(EINVAL);
    int taken = dup2(fd, fd2);
    if (taken >= 0 && (flags & O_CLOEXEC) != 0)
        entryOf(taken)->flags |= kDescriptorFlag;
    return taken;
}

int fcntl(int fildes, int cmd, ...) {
    _fd_t* entry = openEntry(fildes);
    if (entry == nullptr)
        return -1;
    va_list args;
    va_start(args, cmd);
    int argument = 0;
    struct flock* lock = nullptr;
    if (cmd == F_GETLK || cmd == F_SETLK || cmd == F_SETLKW)
        lock = va_arg(args, struct flock*);
    else if (cmd == F_SETFD || cmd == F_SETFL || cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC ||
             cmd == F_SETOWN)
        argument = va_arg(args, int);
    va_end(args);
    switch (cmd) {
    case F_DUPFD:
    case F_DUPFD_CLOEXEC:
        return duplicate(fildes, argument, cmd == F_DUPFD_CLOEXEC);
    case F_GETFD:
        return entry->flags & kDescriptorFlag;
    case F_SETFD:
        entry->flags = (entry->flags & ~kDescriptorFlag) | (argument & kDescriptorFlag);
        return 0;
    case F_GETFL:
        return entry->flags & kStatusFlags;
    case F_SETFL: {
        // The access mode is the file's for good: F_SETFL leaves it as it is.
        constexpr int settable = kStatusFlags & ~kAccessMask;
        entry->flags = (entry->flags & ~settable) | (argument & settable);
        // Not blocking belongs to the stream, which every duplicate shares.
        if (!runtime::isStandard(entry->stream))
            entry->stream->access = (entry->stream->access & ~O_NONBLOCK) | (argument & O_NONBLOCK);
        return 0;
    }
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
        return recordLock(entry, cmd, lock);
    case F_GETOWN:
        // No process or group receives SIGURG or SIGIO for a file.
        return 0;
    case F_SETOWN:
        // Those signals are for sockets and terminals, which the console has not.
        return fail(EINVAL);
    default:
        return fail(EINVAL);
    }
}

} // extern "C"
