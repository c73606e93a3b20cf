/*
 * The module's <sys/vfs.h> (also <sys/statfs.h>): as statvfs, the drive's
 * size is not known to a module; statfs and fstatfs fail with ENOSYS once
 * the file named exists (runtime/statvfs.cpp).
 */
#ifndef _SYS_VFS_H
#define _SYS_VFS_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    int __val[2];
} fsid_t;

struct statfs {
    long f_type;
    long f_bsize;
    unsigned long f_blocks;
    unsigned long f_bfree;
    unsigned long f_bavail;
    unsigned long f_files;
    unsigned long f_ffree;
    fsid_t f_fsid;
    long f_namelen;
    long f_frsize;
    long f_flags;
    long f_spare[4];
};

int statfs(const char* path, struct statfs* buf);
int fstatfs(int fd, struct statfs* buf);

#ifdef __cplusplus
}
#endif

#endif
