/*
 * The module's <stdio.h>. Streams are the runtime's own (runtime/stdio.cpp):
 * files go through the firmware's file system with names resolved against the
 * module's directory, memory streams through fmemopen. The standard streams
 * lead nowhere, unless the module links runtime_console_stdio: stdout,
 * stderr and "COM0" then write to the firmware's debug console (see
 * runtime/debug.h). Formatting into and scanning from buffers is picolibc's.
 */
#ifndef _STDIO_H_
#define _STDIO_H_
#define __STDIO_H__ /* picolibc's own headers test for this one */

#include <stdarg.h>
#include <stddef.h>
#include <sys/types.h> /* ssize_t, off_t, as glibc's <stdio.h> gives them */

/* FILE first: the compiler takes its built-in stream functions' FILE from it.
   picolibc's other headers (wchar.h) know it as __FILE. */
typedef struct _file_t __FILE;
typedef struct _file_t FILE;
#define __FILE_defined
typedef long fpos_t;

#include "runtime/stdio_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#define stdin _stream_stdin
#define stdout _stream_stdout
#define stderr _stream_stderr

#define EOF (-1)
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#define BUFSIZ 512
#define FILENAME_MAX 544
#define FOPEN_MAX 20
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2
#define L_tmpnam 16

int snprintf(char* str, size_t size, const char* format, ...);
int vsnprintf(char* str, size_t size, const char* format, va_list args);
int sprintf(char* str, const char* format, ...);
int vsprintf(char* str, const char* format, va_list args);
int sscanf(const char* str, const char* format, ...);
int vsscanf(const char* str, const char* format, va_list args);
int asprintf(char** strp, const char* format, ...);
int vasprintf(char** strp, const char* format, va_list args);

/* Positions, and the rest of what <cstdio> names (runtime/stdio_position.cpp;
   tmpfile and tmpnam give nothing: the console keeps no temporary files). */
int fgetpos(FILE* stream, fpos_t* pos);
int fsetpos(FILE* stream, const fpos_t* pos);
FILE* freopen(const char* filename, const char* mode, FILE* stream);
FILE* tmpfile(void);
char* tmpnam(char* name);
int ungetc(int c, FILE* stream);

/* No command runs beside the module: popen fails with ENOSYS, pclose with
   ECHILD (runtime/popen.cpp). */
FILE* popen(const char* command, const char* mode);
int pclose(FILE* stream);


/* glibc's line readers and stream extras (runtime/getdelim.cpp,
   runtime/stdio_unlocked.cpp). The *_unlocked names are the ordinary calls,
   which take no lock; flockfile holds one lock that every stream shares, so
   that runs of calls from threads that each take it do not interleave.
   Streams are byte streams: fwide answers byte orientation and cannot
   change it. */
ssize_t getdelim(char** line, size_t* size, int delimiter, FILE* stream);
ssize_t getline(char** line, size_t* size, FILE* stream);
void flockfile(FILE* stream);
int ftrylockfile(FILE* stream);
void funlockfile(FILE* stream);
int getc_unlocked(FILE* stream);
int getchar_unlocked(void);
int fgetc_unlocked(FILE* stream);
int putc_unlocked(int c, FILE* stream);
int putchar_unlocked(int c);
int fputc_unlocked(int c, FILE* stream);
int fputs_unlocked(const char* text, FILE* stream);
char* fgets_unlocked(char* s, int n, FILE* stream);
size_t fread_unlocked(void* ptr, size_t size, size_t count, FILE* stream);
size_t fwrite_unlocked(const void* ptr, size_t size, size_t count, FILE* stream);
int fflush_unlocked(FILE* stream);
int feof_unlocked(FILE* stream);
int ferror_unlocked(FILE* stream);
void clearerr_unlocked(FILE* stream);
int fileno_unlocked(FILE* stream);
int getw(FILE* stream);
int putw(int word, FILE* stream);
/* The one user's name (runtime/user.cpp). */
#define L_cuserid 9
char* cuserid(char* name);
/* The console keeps no temporary files: tempnam gives nothing (ENOSYS). */
char* tempnam(const char* folder, const char* prefix);

#ifdef __cplusplus
}
#endif

/* glibc's *64 names for the GNU dialect (runtime/large_file.h). */
#include "runtime/large_file.h"

#endif
