/*
 * Memory mappings (runtime/mman.cpp, runtime/mman_advice.cpp). The console's
 * CPU has no memory protection and no paging, so a mapping is a block of the
 * module's tracked heap, page-aligned and zeroed, counted by the leak report
 * like any other until munmap gives it back:
 * - anonymous mappings (MAP_ANONYMOUS, private or shared: there is no other
 *   process to share with);
 * - private mappings of a file: its bytes from the offset are read in at
 *   mmap, and what the module writes stays in memory;
 * - shared mappings of a file, read-only: the same copy (a later write() to
 *   the file is not seen in it);
 * - shared writable mappings of a file are refused with ENOTSUP: nothing can
 *   see the stores that should reach the file. MAP_FIXED is refused the
 *   same way (a block cannot be placed at an address).
 * Every mapping can be read, written and run whatever prot says (POSIX lets
 * mmap grant more); mprotect keeps that, and refuses with ENOTSUP to take
 * write access away, which it could not enforce. mlock and its kin succeed:
 * memory is never paged out. The numbers are Linux's on ARM.
 */
#ifndef RUNTIME_SYS_MMAN_H
#define RUNTIME_SYS_MMAN_H

#include <stddef.h>
#include <sys/types.h>

#define PROT_NONE 0x0
#define PROT_READ 0x1
#define PROT_WRITE 0x2
#define PROT_EXEC 0x4

#define MAP_SHARED 0x01
#define MAP_PRIVATE 0x02
#define MAP_FIXED 0x10
#define MAP_ANONYMOUS 0x20
#define MAP_ANON MAP_ANONYMOUS
#define MAP_NORESERVE 0x4000
#define MAP_POPULATE 0x8000
#define MAP_FAILED ((void*)-1)

#define MS_ASYNC 1
#define MS_INVALIDATE 2
#define MS_SYNC 4

#define MCL_CURRENT 1
#define MCL_FUTURE 2
#define MCL_ONFAULT 4

#define MADV_NORMAL 0
#define MADV_RANDOM 1
#define MADV_SEQUENTIAL 2
#define MADV_WILLNEED 3
#define MADV_DONTNEED 4

#define POSIX_MADV_NORMAL 0
#define POSIX_MADV_RANDOM 1
#define POSIX_MADV_SEQUENTIAL 2
#define POSIX_MADV_WILLNEED 3
#define POSIX_MADV_DONTNEED 4

#ifdef __cplusplus
extern "C" {
#endif

void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset);
int munmap(void* addr, size_t length);
int mprotect(void* addr, size_t length, int prot);
int msync(void* addr, size_t length, int flags);
int madvise(void* addr, size_t length, int advice);
int posix_madvise(void* addr, size_t length, int advice);
int mlock(const void* addr, size_t length);
int munlock(const void* addr, size_t length);
int mlockall(int flags);
int munlockall(void);

#ifdef __cplusplus
}
#endif

#endif
