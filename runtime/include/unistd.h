/*
 * The module's <unistd.h>: picolibc's declarations, of which the runtime
 * supplies the descriptor and name functions over its own descriptors
 * (<fcntl.h>'s open) and streams: read, write, close, lseek, fsync, isatty,
 * access and unlink. Descriptors 0, 1 and 2 are not the standard streams;
 * every descriptor is a file, so isatty always answers 0.
 */
#ifndef RUNTIME_UNISTD_H
#define RUNTIME_UNISTD_H

#include_next <unistd.h>

#include "runtime/unistd_api.h"

#endif
