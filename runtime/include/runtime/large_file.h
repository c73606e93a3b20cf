/*
 * glibc's large-file names (_LARGEFILE64_SOURCE, which _GNU_SOURCE implies):
 * on the console every file offset fits the plain types, so each *64 name is
 * the plain one (off64_t is off_t, stat64 is stat, fopen64 is fopen...), as
 * on a system whose off_t is already wide enough. The headers that declare
 * the plain names include this one at their end; each part appears once,
 * with the first header that needs it, so the file has no guard of its own.
 */
#if defined(_LARGEFILE64_SOURCE) || defined(_GNU_SOURCE)

#ifndef _RUNTIME_LARGE_FILE_TYPES
#define _RUNTIME_LARGE_FILE_TYPES
#include <sys/types.h>
typedef off_t off64_t;
typedef ino_t ino64_t;
typedef blkcnt_t blkcnt64_t;
typedef fsblkcnt_t fsblkcnt64_t;
typedef fsfilcnt_t fsfilcnt64_t;
#endif

#if defined(_STDIO_H_) && !defined(_RUNTIME_LARGE_FILE_STDIO)
#define _RUNTIME_LARGE_FILE_STDIO
typedef fpos_t fpos64_t;
#define fopen64 fopen
#define freopen64 freopen
#define tmpfile64 tmpfile
#define fgetpos64 fgetpos
#define fsetpos64 fsetpos
/* off_t is long: fseek and ftell take and give the whole offset. */
#define fseeko64 fseek
#define ftello64 ftell
#endif

#if defined(RUNTIME_SYS_STAT_H) && !defined(_RUNTIME_LARGE_FILE_STAT)
#define _RUNTIME_LARGE_FILE_STAT
#define stat64 stat
#define fstat64 fstat
#define lstat64 lstat
#define fstatat64 fstatat
#endif

#if defined(RUNTIME_UNISTD_H) && !defined(_RUNTIME_LARGE_FILE_UNISTD)
#define _RUNTIME_LARGE_FILE_UNISTD
#define lseek64 lseek
#define truncate64 truncate
#define ftruncate64 ftruncate
#define pread64 pread
#define pwrite64 pwrite
#define lockf64 lockf
#endif

#if defined(RUNTIME_FCNTL_H) && !defined(_RUNTIME_LARGE_FILE_FCNTL)
#define _RUNTIME_LARGE_FILE_FCNTL
#define O_LARGEFILE 0
#define open64 open
#define creat64 creat
#define openat64 openat
#define flock64 flock
#define F_GETLK64 F_GETLK
#define F_SETLK64 F_SETLK
#define F_SETLKW64 F_SETLKW
#endif

#if defined(RUNTIME_DIRENT_H) && !defined(_RUNTIME_LARGE_FILE_DIRENT)
#define _RUNTIME_LARGE_FILE_DIRENT
#define dirent64 dirent
#define readdir64 readdir
#define readdir64_r readdir_r
#define scandir64 scandir
#define alphasort64 alphasort
#define versionsort64 versionsort
#endif

#endif
