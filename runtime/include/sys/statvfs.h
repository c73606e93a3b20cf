/*
 * The module's <sys/statvfs.h>: the firmware tells a module neither the
 * drive's size nor its free space, so statvfs and fstatvfs fail with ENOSYS
 * once the file named exists (runtime/statvfs.cpp).
 */
#ifndef _SYS_STATVFS_H
#define _SYS_STATVFS_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif


struct statvfs {
    unsigned long f_bsize;
    unsigned long f_frsize;
    fsblkcnt_t f_blocks;
    fsblkcnt_t f_bfree;
    fsblkcnt_t f_bavail;
    fsfilcnt_t f_files;
    fsfilcnt_t f_ffree;
    fsfilcnt_t f_favail;
    unsigned long f_fsid;
    unsigned long f_flag;
    unsigned long f_namemax;
};

#define ST_RDONLY 1
#define ST_NOSUID 2

int statvfs(const char* __restrict path, struct statvfs* __restrict buf);
int fstatvfs(int fd, struct statvfs* buf);

#ifdef __cplusplus
}
#endif

#endif
