/*
 * The runtime's stream operations, declared on its own stream record so that
 * this header can stand beside another C library's <stdio.h> (the runtime's
 * host tests do that, under other names).
 */
#ifndef RUNTIME_STDIO_API_H
#define RUNTIME_STDIO_API_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "runtime/file.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _file_t* fopen(const char* filename, const char* mode);
struct _file_t* fmemopen(void* buf, size_t size, const char* mode);
int fclose(struct _file_t* stream);
/* Elements moved, never more than count: a failed transfer gives the elements
   it moved (0 when none) and sets the error indicator. */
size_t fread(void* ptr, size_t size, size_t count, struct _file_t* stream);
size_t fwrite(const void* ptr, size_t size, size_t count, struct _file_t* stream);
int fseek(struct _file_t* stream, long offset, int origin);
long ftell(struct _file_t* stream);
void rewind(struct _file_t* stream);
int feof(struct _file_t* stream);
int ferror(struct _file_t* stream);
void clearerr(struct _file_t* stream);
int fflush(struct _file_t* stream);
int fgetc(struct _file_t* stream);
int getc(struct _file_t* stream);
int getchar(void);
char* fgets(char* s, int n, struct _file_t* stream);
char* gets(char* s);
int fputc(int c, struct _file_t* stream);
int putc(int c, struct _file_t* stream);
int putchar(int c);
int fputs(const char* str, struct _file_t* stream);
int puts(const char* s);
int ungetc(int c, struct _file_t* stream);
void setbuf(struct _file_t* stream, char* buf);
int setvbuf(struct _file_t* stream, char* buf, int mode, size_t size);
void perror(const char* prefix);
int remove(const char* filename);
int rename(const char* oldpath, const char* newpath);

int fprintf(struct _file_t* stream, const char* format, ...);
int vfprintf(struct _file_t* stream, const char* format, va_list args);
int printf(const char* format, ...);
int vprintf(const char* format, va_list args);

/* Formatted input; the conversions are picolibc's. */
int fscanf(struct _file_t* stream, const char* format, ...);
int vfscanf(struct _file_t* stream, const char* format, va_list args);
int scanf(const char* format, ...);
int vscanf(const char* format, va_list args);

struct _file_t* fdopen(int fd, const char* mode);
int fileno(struct _file_t* stream);

#ifdef __cplusplus
}
#endif

#endif
