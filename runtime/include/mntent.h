/*
 * The module's <mntent.h>: the console mounts nothing a program can list and
 * keeps no table of mounts; setmntent fails with ENOENT, as when the table's
 * file is missing (runtime/mntent.cpp).
 */
#ifndef _MNTENT_H
#define _MNTENT_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MOUNTED "/etc/mtab"
#define _PATH_MOUNTED MOUNTED
#define _PATH_MNTTAB "/etc/fstab"

struct mntent {
    char* mnt_fsname;
    char* mnt_dir;
    char* mnt_type;
    char* mnt_opts;
    int mnt_freq;
    int mnt_passno;
};

FILE* setmntent(const char* file, const char* mode);
struct mntent* getmntent(FILE* stream);
struct mntent* getmntent_r(FILE* stream, struct mntent* entry, char* buffer, int size);
int addmntent(FILE* stream, const struct mntent* entry);
int endmntent(FILE* stream);
char* hasmntopt(const struct mntent* entry, const char* option);

#ifdef __cplusplus
}
#endif

#endif
