// The runtime's functions as the host tests see them: under the rt_ names the
// build gives them (see CMakeLists.txt). Include after every system header.
#pragma once

#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

// Each standard name is mapped to its rt_ form only while the runtime headers below are read, so
// their prototypes declare the rt_ symbols and do not clash with the host C library. The #undef
// block then restores the names for the test code.
#define fopen rt_fopen
#define fmemopen rt_fmemopen
#define fclose rt_fclose
#define fread rt_fread
#define fwrite rt_fwrite
#define fseek rt_fseek
#define ftell rt_ftell
#define rewind rt_rewind
#define feof rt_feof
#define ferror rt_ferror
#define clearerr rt_clearerr
#define fflush rt_fflush
#define fgetc rt_fgetc
#define getc rt_getc
#define getchar rt_getchar
#define fgets rt_fgets
#define gets rt_gets
#define fputc rt_fputc
#define putc rt_putc
#define putchar rt_putchar
#define fputs rt_fputs
#define puts rt_puts
#define ungetc rt_ungetc
#define setbuf rt_setbuf
#define setvbuf rt_setvbuf
#define perror rt_perror
#define fprintf rt_fprintf
#define vfprintf rt_vfprintf
// printf is declared as rt_printf_unused, a name none of these tests calls.
#define printf rt_printf_unused
#define vprintf rt_vprintf
#define fscanf rt_fscanf
#define vfscanf rt_vfscanf
#define scanf rt_scanf
#define vscanf rt_vscanf
#define remove rt_remove
#define rename rt_rename
#define fdopen rt_fdopen
#define fileno rt_fileno
#define open rt_open
#define fcntl rt_fcntl
#include "runtime/debug.h"
#include "runtime/entry.h"
#include "runtime/fcntl_api.h"
#include "runtime/file.h"
#include "runtime/heap.h"
#include "runtime/stdio_api.h"
#undef fopen
#undef fmemopen
#undef fclose
#undef fread
#undef fwrite
#undef fseek
#undef ftell
#undef rewind
#undef feof
#undef ferror
#undef clearerr
#undef fflush
#undef fgetc
#undef getc
#undef getchar
#undef fgets
#undef gets
#undef fputc
#undef putc
#undef putchar
#undef fputs
#undef puts
#undef ungetc
#undef setbuf
#undef setvbuf
#undef perror
#undef fprintf
#undef vfprintf
#undef printf
#undef vprintf
#undef fscanf
#undef vfscanf
#undef scanf
#undef vscanf
#undef remove
#undef rename
#undef fdopen
#undef fileno
#undef open
#undef fcntl

extern "C" {
// These runtime functions are declared directly under their rt_ names with C linkage, so they need
// no mapping above.
[[noreturn]] void rt_exit(int status);
int rt_atexit(void (*fn)(void));
clock_t rt_clock(void);
ssize_t rt_read(int fd, void* buf, size_t count);
ssize_t rt_write(int fd, const void* buf, size_t count);
int rt_close(int fd);
off_t rt_lseek(int fd, off_t offset, int whence);
int rt_fsync(int fd);
int rt_isatty(int fd);
int rt_access(const char* path, int mode);
int rt_unlink(const char* path);
// The runtime's status functions fill the C library's own record: on the
// host, the host's.
int rt_stat(const char* path, struct stat* buf);
int rt_lstat(const char* path, struct stat* buf);
// Takes a descriptor from rt_open or rt_fileno; 0 to 2 are the standard streams.
int rt_fstat(int fd, struct stat* buf);
// mode_t and off_t here are the host's types from sys/types.h.
int rt_mkdir(const char* path, mode_t mode);
int rt_rmdir(const char* path);
}

using RtFile = _file_t;
