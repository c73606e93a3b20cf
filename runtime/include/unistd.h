/*
 * The module's <unistd.h>: picolibc's declarations, of which the runtime
 * supplies the descriptor and name functions over its own descriptors
 * (<fcntl.h>'s open) and streams: read, write, close, lseek, fsync, isatty,
 * access and unlink; descriptors 0, 1 and 2 are stdin, stdout and stderr,
 * and isatty answers 0 for every descriptor. Of the rest: getcwd, chdir
 * (runtime/cwd.cpp), rmdir (runtime/stdio_names.cpp), the one user's
 * getuid, geteuid, getgid, getegid, getlogin and setuid, seteuid, setgid,
 * setegid, which change only to that user (runtime/user.cpp),
 * getpid, getppid (runtime/signal.cpp), gethostname (runtime/uname.cpp),
 * _exit (runtime/entry_point.cpp).
 */
#ifndef RUNTIME_UNISTD_H
#define RUNTIME_UNISTD_H

#include_next <unistd.h>

#include "runtime/unistd_api.h"

#ifdef __cplusplus
extern "C" {
#endif
/* A Linux kernel's calls by number: none here (ENOSYS, runtime/kernel_absent.cpp). */
long syscall(long number, ...);
/* Identities of the one user (runtime/user.cpp). */
int setresuid(uid_t real, uid_t effective, uid_t saved);
int setresgid(gid_t real, gid_t effective, gid_t saved);
int getresuid(uid_t* real, uid_t* effective, uid_t* saved);
int getresgid(gid_t* real, gid_t* effective, gid_t* saved);
#ifdef __cplusplus
}
#endif

/* glibc's *64 names for the GNU dialect (runtime/large_file.h). */
#include "runtime/large_file.h"

#endif
