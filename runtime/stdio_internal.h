// What the stream and descriptor files share: telling the kinds of stream
// apart, and the helpers one file offers the others.
#pragma once

#include "runtime/file.h"

#include <stdarg.h>

// Tells the descriptor table that a stream is gone (runtime/fcntl.cpp).
extern "C" void _fd_stream_closed(_file_t* stream);

// The open stream behind descriptor fd and its open flags; null when fd is
// outside the table, free, or its stream has been closed (runtime/fcntl.cpp).
extern "C" _file_t* _fd_stream(int fd, int32_t* flags);

// Frees descriptor fd's entry for the next open; false when it was not taken.
extern "C" bool _fd_release(int fd);

// Whether fileno made descriptor fd's entry for a stream opened otherwise.
extern "C" bool _fd_lent(int fd);

// Whether another open descriptor stands for descriptor fd's stream (dup).
extern "C" bool _fd_shared(int fd);

// Where a standard stream's transfers go once dup2 has given its descriptor
// another file: null until then, so that a module that never does links
// nothing of it (runtime/stdio.cpp; runtime/fcntl.cpp sets it).
extern "C" _file_t* (*_stream_standard_target)(_file_t* stream);

// The debug console's writer (runtime/console_stdio.cpp). The module has it
// only when it links runtime_console_stdio; otherwise the weak reference is
// null and the standard streams lead nowhere. Returns the bytes written.
extern "C" size_t _console_write(const void* bytes, size_t length) __attribute__((weak));

// Moves a file or memory stream and gives its new position, or -1 when the
// move failed; a standard stream gives -1 (runtime/stdio.cpp).
extern "C" long _stream_seek(_file_t* stream, long offset, int origin);

// Gives byte c back to the stream, as ungetc does, for the scanner's look-ahead.
extern "C" void _stream_unread(_file_t* stream, int c);

// What a mode text of fopen asks for: the firmware's mode ("rb", "wb+"...),
// the open flags of <fcntl.h> (access bits and O_APPEND), and whether the
// file must not exist yet ('x').
struct _open_mode_t {
    char firmware[4];
    int access;
    bool exclusive;
};

// False when the text is no mode of C or POSIX (stdio_mode.cpp).
extern "C" bool _open_mode(const char* mode, _open_mode_t* how);

// What the firmware path names: FSYS_ATTRIBUTE_FOLDER or _FILE, 0 for nothing.
extern "C" int _name_kind(const char* path);

// Why the firmware would not open a path: ENOENT, EISDIR or EACCES.
extern "C" int _open_error(const char* path);

// fgetc, under a name that can stand beside picolibc's stdio.h (stdio_chars.cpp).
extern "C" int _stream_getc(_file_t* stream);

// The scanner over a runtime stream (stdio_scan_source.cpp).
extern "C" int _stream_vscan(_file_t* stream, const char* format, va_list args);

namespace runtime {

// The standard streams stand only for themselves; nothing lies behind them.
inline bool isStandard(const _file_t* stream) {
    auto* address = reinterpret_cast<const uint8_t*>(stream);
    auto* reserved = reinterpret_cast<const uint8_t*>(&_stream_reserved);
    return address >= reserved && address < reserved + sizeof _stream_reserved;
}

// Whether writes to this standard stream reach the debug console: stdout,
// stderr and COM0 do when the module has the console's writer.
inline bool toConsole(const _file_t* stream) {
    return _console_write != nullptr && stream != _stream_stdin;
}

inline _file_mem_t* memoryOf(_file_t* stream) {
    return static_cast<_file_mem_t*>(stream->data);
}

} // namespace runtime
