// Streams over the firmware's files and over memory. The layer keeps no buffer
// of its own: every transfer on a file goes to the firmware at once.
#include "runtime/firmware.h"
#include "runtime/heap.h"
#include "stdio_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>

using runtime::isStandard;
using runtime::memoryOf;

// A pipe's ends are streams too (runtime/pipe.cpp). Weak: a module that never
// calls pipe has no such stream, and links none of it.
extern "C" {
size_t _pipe_transfer(FILE* stream, void* ptr, size_t size, size_t count, bool reading)
    __attribute__((weak));
void _pipe_close(FILE* stream) __attribute__((weak));
}

namespace {

// Whole elements of size that fit between offset and the end of the buffer.
uint32_t elementsLeft(const _file_mem_t* memory, size_t size) {
    return static_cast<uint32_t>((memory->size - memory->offset) / size);
}

size_t transferMemory(_file_t* stream, void* ptr, size_t size, size_t count, bool reading) {
    _file_mem_t* memory = memoryOf(stream);
    if (reading ? !memory->read : !memory->write) {
        stream->error = 1;
        return 0;
    }
    if (size == 0)
        return 0;
    uint32_t moved = elementsLeft(memory, size);
    if (count <= moved) {
        moved = static_cast<uint32_t>(count);
    } else {
        stream->eof = 1;
    }
    size_t bytes = size_t{moved} * size;
    uint8_t* at = memory->base + memory->offset;
    if (reading)
        memcpy(ptr, at, bytes);
    else
        memcpy(at, ptr, bytes);
    memory->offset += static_cast<uint32_t>(bytes);
    return moved;
}

// The count a firmware transfer of count elements gives the caller. The
// firmware answers an error with a negative number and says nothing of what
// it moved before: the caller gets 0 elements and the error indicator.
size_t settleTransfer(_file_t* stream, int32_t n, size_t count) {
    if (n < 0) {
        stream->error = 1;
        stream->eof = 1;
        return 0;
    }
    if (static_cast<size_t>(n) < count)
        stream->eof = 1;
    return static_cast<size_t>(n) < count ? static_cast<size_t>(n) : count;
}

// A standard stream's bytes reach the debug console when the module links it
// (runtime_console_stdio), and nowhere otherwise.
size_t writeStandard(_file_t* stream, const void* ptr, size_t size, size_t count) {
    if (!runtime::toConsole(stream) || size == 0 || count == 0)
        return 0;
    size_t bytes = size * count;
    if (bytes / size != count)
        return 0;
    return _console_write(ptr, bytes) / size;
}

// A read that begins with the byte ungetc gave back: that byte, then the
// rest from the stream; whole elements are counted as ever.
__attribute__((noinline)) size_t readPushed(FILE* stream, uint8_t* ptr, size_t size, size_t count) {
    ptr[0] = static_cast<uint8_t>(stream->pushed);
    stream->pushed = 0;
    size_t bytes = size * count;
    size_t got = 1 + (bytes > 1 ? fread(ptr + 1, 1, bytes - 1, stream) : 0);
    if (got < bytes)
        stream->eof = 1;
    return got / size;
}

// The file dup2 gave a standard descriptor, which its stream follows.
FILE* redirected(FILE* stream) {
    return _stream_standard_target != nullptr ? _stream_standard_target(stream) : nullptr;
}

} // namespace

extern "C" {

uint32_t _stream_reserved;
FILE* (*_stream_standard_target)(FILE* stream);


FILE* fopen(const char* filename, const char* mode) {
    // The firmware is never handed a null name or mode.
    if (filename == nullptr)
        return nullptr;
    if (strcmp(filename, "COM0") == 0)
        return _serial;
    _open_mode_t how;
    if (!_open_mode(mode, &how)) {
        errno = EINVAL;
        return nullptr;
    }
    auto* stream = static_cast<FILE*>(_malloc(sizeof(FILE)));
    if (stream == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    char* path = _file_path(filename);
    const char* name = path != nullptr ? path : filename;
    void* handle = nullptr;
    if (how.exclusive && _name_kind(name) != 0) {
        errno = EEXIST;
    } else {
        handle = fsys_fopen(name, how.firmware);
        if (handle == nullptr)
            errno = _open_error(name);
    }
    if (handle == nullptr) {
        _free(path);
        _free(stream);
        return nullptr;
    }
    *stream = {_file_type_file, handle, 0, 0, how.access, 0, path};
    return stream;
}

FILE* fmemopen(void* buf, size_t size, const char* mode) {
    if (mode == nullptr)
        return nullptr;
    auto* stream = static_cast<FILE*>(_malloc(sizeof(FILE) + sizeof(_file_mem_t)));
    if (stream == nullptr)
        return nullptr;
    auto* memory = reinterpret_cast<_file_mem_t*>(stream + 1);
    *stream = {_file_type_mem, memory, 0, 0, 0, 0, nullptr};
    memory->alloc = buf == nullptr;
    if (buf == nullptr) {
        buf = _malloc(size);
        if (buf == nullptr) {
            _free(stream);
            return nullptr;
        }
    }
    memory->base = static_cast<uint8_t*>(buf);
    memory->size = static_cast<uint32_t>(size);
    memory->offset = 0;
    memory->read = strchr(mode, 'r') != nullptr;
    memory->write = strchr(mode, 'w') != nullptr;
    stream->access = (memory->read ? O_RDONLY : 0) | (memory->write ? O_WRONLY : 0);
    if (strchr(mode, 'a') != nullptr && size != 0) {
        const void* zero = memchr(memory->base, 0, size);
        if (zero != nullptr)
            memory->offset =
                static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - memory->base);
    }
    return stream;
}

int fclose(FILE* stream) {
    if (isStandard(stream))
        return 0;
    int result = 0;
    if (stream->type == _file_type_file) {
        result = fsys_fclose(stream->data);
    } else if (stream->type == _file_type_pipe) {
        _pipe_close(stream);
    } else if (memoryOf(stream)->alloc) {
        _free(memoryOf(stream)->base);
    }
    _fd_stream_closed(stream);
    _free(stream->path);
    _free(stream);
    return result;
}

size_t fread(void* ptr, size_t size, size_t count, FILE* stream) {
    if (isStandard(stream)) {
        FILE* target = redirected(stream);
        return target != nullptr ? fread(ptr, size, count, target) : 0;
    }
    // No buffer, nothing read: a caller that could not allocate one (as
    // libraries out of memory do) must not have the firmware write to 0.
    if (ptr == nullptr)
        return 0;
    if (stream->pushed != 0 && size != 0 && count != 0)
        return readPushed(stream, static_cast<uint8_t*>(ptr), size, count);
    if (stream->type == _file_type_mem)
        return transferMemory(stream, ptr, size, count, true);
    if (stream->type == _file_type_pipe)
        return _pipe_transfer(stream, ptr, size, count, true);
    if (fsys_feof(stream->data) != 0 && size != 0 && count != 0) {
        stream->eof = 1;
        return 0;
    }
    int32_t n =
        fsys_fread(ptr, static_cast<uint32_t>(size), static_cast<uint32_t>(count), stream->data);
    return settleTransfer(stream, n, count);
}

size_t fwrite(const void* ptr, size_t size, size_t count, FILE* stream) {
    if (isStandard(stream)) {
        FILE* target = redirected(stream);
        return target != nullptr ? fwrite(ptr, size, count, target)
                                 : writeStandard(stream, ptr, size, count);
    }
    if (ptr == nullptr)
        return 0;
    if (stream->type == _file_type_mem)
        return transferMemory(stream, const_cast<void*>(ptr), size, count, false);
    if (stream->type == _file_type_pipe)
        return _pipe_transfer(stream, const_cast<void*>(ptr), size, count, false);
    int32_t n =
        fsys_fwrite(ptr, static_cast<uint32_t>(size), static_cast<uint32_t>(count), stream->data);
    // The firmware writes what fits on the card: a short count means it is full.
    if (n >= 0 && static_cast<size_t>(n) < count && size != 0)
        errno = ENOSPC;
    return settleTransfer(stream, n, count);
}

int fseek(FILE* stream, long offset, int origin) {
    if (isStandard(stream))
        return -1;
    // A position from the current one counts from before the byte given back.
    if (stream->pushed != 0 && origin == SEEK_CUR)
        --offset;
    stream->pushed = 0;
    if (stream->type == _file_type_pipe) {
        errno = ESPIPE;
        return -1;
    }
    if (stream->type == _file_type_file) {
        int32_t r = fsys_fseek(stream->data, static_cast<int32_t>(offset), origin);
        if (origin == SEEK_SET && r != offset)
            return -1;
        stream->eof = 0;
        return 0;
    }
    _file_mem_t* memory = memoryOf(stream);
    int64_t position;
    switch (origin) {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = int64_t{offset} + memory->offset;
        break;
    case SEEK_END:
        position = int64_t{offset} + memory->size;
        break;
    default:
        return -1;
    }
    if (position < 0 || position > memory->size)
        return -1;
    memory->offset = static_cast<uint32_t>(position);
    return 0;
}

long ftell(FILE* stream) {
    if (isStandard(stream))
        return -1;
    long back = stream->pushed != 0 ? 1 : 0;
    if (stream->type == _file_type_pipe) {
        errno = ESPIPE;
        return -1;
    }
    if (stream->type == _file_type_file)
        return fsys_ftell(stream->data) - back;
    return static_cast<long>(memoryOf(stream)->offset) - back;
}

void rewind(FILE* stream) {
    if (isStandard(stream))
        return;
    stream->pushed = 0;
    if (stream->type == _file_type_pipe)
        return;
    if (stream->type == _file_type_file)
        fsys_fseek(stream->data, 0, SEEK_SET);
    else
        memoryOf(stream)->offset = 0;
    stream->eof = 0;
}

int feof(FILE* stream) {
    return isStandard(stream) ? 0 : stream->eof;
}

int ferror(FILE* stream) {
    if (isStandard(stream))
        return 0;
    if (stream->error != 0 || stream->type != _file_type_file)
        return stream->error;
    return fsys_ferror(stream->data);
}

void clearerr(FILE* stream) {
    if (!isStandard(stream)) {
        stream->eof = 0;
        stream->error = 0;
    }
}

long _stream_seek(FILE* stream, long offset, int origin) {
    if (isStandard(stream) || origin < SEEK_SET || origin > SEEK_END)
        return -1;
    if (stream->pushed != 0 && origin == SEEK_CUR)
        --offset;
    stream->pushed = 0;
    if (stream->type == _file_type_pipe)
        return -1;
    if (stream->type == _file_type_mem)
        return fseek(stream, offset, origin) == 0 ? static_cast<long>(memoryOf(stream)->offset)
                                                  : -1;
    // The firmware's answer to a seek is not examined by fseek for every
    // origin; here a failure must not pass for the position.
    if (fsys_fseek(stream->data, static_cast<int32_t>(offset), origin) < 0)
        return -1;
    stream->eof = 0;
    return fsys_ftell(stream->data);
}

// The byte goes back in the stream's own slot, as ungetc puts it there.
void _stream_unread(FILE* stream, int c) {
    if (isStandard(stream))
        return;
    stream->pushed = (c & 0xFF) | 0x100;
    stream->eof = 0;
}

int ungetc(int c, FILE* stream) {
    if (c == EOF || stream == nullptr || isStandard(stream) || stream->pushed != 0)
        return EOF;
    _stream_unread(stream, c);
    return c & 0xFF;
}

int fflush(FILE* stream) {
    if (stream == nullptr || isStandard(stream) || stream->type != _file_type_file)
        return 0;
    return fsys_flush_cache(stream->data);
}

} // extern "C"
