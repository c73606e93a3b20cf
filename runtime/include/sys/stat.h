/*
 * The module's <sys/stat.h>: the C library's record and macros (S_IF*, S_IS*,
 * the permission bits), with the runtime's functions (runtime/stat.cpp,
 * runtime/stdio_names.cpp, runtime/chmod.cpp). The firmware's file system
 * holds files and folders only, with no links and no permissions: a file
 * reports S_IFREG | 0666, a folder (and a drive) S_IFDIR | 0777, the standard
 * streams S_IFCHR; lstat is stat; chmod is accepted and changes nothing, and
 * umask only remembers its mask. Every file belongs to the one user of
 * <pwd.h>.
 */
#ifndef RUNTIME_SYS_STAT_H
#define RUNTIME_SYS_STAT_H

#include_next <sys/stat.h>

#ifdef __cplusplus
extern "C" {
#endif
/* The C library declares it only for some systems. */
int lstat(const char* __restrict path, struct stat* __restrict buf);
/* The drive makes no special files: refused with EPERM (runtime/link.cpp). */
int mknod(const char* path, mode_t mode, dev_t device);
#ifdef __cplusplus
}
#endif

/* glibc's *64 names for the GNU dialect (runtime/large_file.h). */
#include "runtime/large_file.h"

#endif
