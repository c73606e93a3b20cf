/* The runtime's stream records and the module directory. */
#ifndef RUNTIME_FILE_H
#define RUNTIME_FILE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum _file_type_e { _file_type_file = 0, _file_type_mem = 1 } _file_type_e;

/* A stream: over a firmware file handle, or over a memory record. error is
   the stream's own error indicator: a failed transfer sets it, clearerr
   clears it. */
typedef struct _file_t {
    _file_type_e type;
    void* data;
    int eof;
    int error;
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

/* The module's directory with its trailing separator; null when it could not be kept. */
extern char* _app_path;

/* The firmware path of a name: a new block of the tracked heap, or null. */
char* _file_path(const char* inPath);

#ifdef __cplusplus
}
#endif

#endif
