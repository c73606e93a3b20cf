/* The module's <fcntl.h>: descriptors are indices into the runtime's own table. */
#ifndef RUNTIME_FCNTL_H
#define RUNTIME_FCNTL_H

#include "runtime/fcntl_api.h"

#define O_RDONLY 0x1
#define O_WRONLY 0x2
#define O_RDWR 0x3
#define O_ACCMODE 0x3
#define O_APPEND 0x4
#define O_CREAT 0x8
#define O_TRUNC 0x400

#define FD_CLOEXEC 0x800

#define F_DUPFD 1
#define F_GETFD 2
#define F_SETFD 3
#define F_GETFL 4
#define F_SETFL 5
#define F_GETLK 6
#define F_SETLK 7
#define F_SETLKW 8
#define F_SETOWN 9
#define F_GETOWN 10

/* glibc's *64 names for the GNU dialect (runtime/large_file.h). */
#include "runtime/large_file.h"

#endif
