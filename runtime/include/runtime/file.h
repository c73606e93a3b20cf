/* The runtime's stream records and the module directory. */
#ifndef RUNTIME_FILE_H
#define RUNTIME_FILE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum _file_type_e {
    _file_type_file = 0,
    _file_type_mem = 1,
    _file_type_pipe = 2 /* data: the pipe's record (runtime/pipe.cpp) */
} _file_type_e;

/* A stream: over a firmware file handle, or over a memory record. error is
   the stream's own error indicator: a failed transfer sets it, clearerr
   clears it. access holds the open flags of <fcntl.h> that the mode gave
   (access bits and O_APPEND, and O_NONBLOCK once set), for the descriptor fileno hands out. pushed is
   the byte ungetc gave back, plus 0x100; 0 when there is none. path is the
   firmware path of a file stream (null when it could not be kept). */
typedef struct _file_t {
    _file_type_e type;
    void* data;
    int eof;
    int error;
    int access;
    int pushed;
    char* path;
} _file_t;

/* A memory stream's state; it lies in the same heap block, directly after the stream. */
typedef struct _file_mem_t {
    uint8_t* base;
    uint32_t size;
    uint32_t offset;
    int read;
    int write;
    int alloc;
} _file_mem_t;

/* stdin, stdout, stderr and _serial are the addresses of this variable's four bytes. */
extern uint32_t _stream_reserved;
#define _stream_stdin ((struct _file_t*)((uint8_t*)&_stream_reserved + 0))
#define _stream_stdout ((struct _file_t*)((uint8_t*)&_stream_reserved + 1))
#define _stream_stderr ((struct _file_t*)((uint8_t*)&_stream_reserved + 2))
#define _serial ((struct _file_t*)((uint8_t*)&_stream_reserved + 3))

/* The current folder, where relative names lead, with its trailing
   separator: the module's folder at start, until chdir moves it. A block of
   _APP_PATH_SIZE bytes; null when it could not be kept. */
#define _APP_PATH_SIZE 544
extern char* _app_path;

/* The module's own folder, with its trailing separator, wherever chdir has
   moved the current one (runtime/cwd.cpp). */
const char* _module_folder(void);

/* The firmware path of a name: a new block of the tracked heap, or null. */
char* _file_path(const char* inPath);

#ifdef __cplusplus
}
#endif

#endif
