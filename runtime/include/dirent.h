/*
 * The module's <dirent.h>: folders listed through the firmware's folder
 * search (runtime/dirent.cpp). Names resolve as fopen's do. Every folder but
 * a drive's root lists "." and ".." first; d_type tells a folder (DT_DIR)
 * from a file (DT_REG).
 */
#ifndef RUNTIME_DIRENT_H
#define RUNTIME_DIRENT_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define _DIRENT_HAVE_D_TYPE 1
#define DT_UNKNOWN 0
#define DT_FIFO 1
#define DT_CHR 2
#define DT_DIR 4
#define DT_BLK 6
#define DT_REG 8
#define DT_LNK 10
#define DT_SOCK 12

#ifndef MAXNAMLEN
#define MAXNAMLEN 255
#endif

struct dirent {
    ino_t d_ino; /* never 0: some programs skip entries that have 0 here */
    off_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[256];
};

typedef struct _dir_t DIR;

DIR* opendir(const char* name);
/* No descriptor is a folder (open takes files only): fdopendir fails with
   ENOTDIR, or EBADF when the descriptor is not open (runtime/at_folder.cpp). */
DIR* fdopendir(int fd);
struct dirent* readdir(DIR* dir);
int readdir_r(DIR* dir, struct dirent* entry, struct dirent** result);
void rewinddir(DIR* dir);
long telldir(DIR* dir);
void seekdir(DIR* dir, long position);
int closedir(DIR* dir);
int dirfd(DIR* dir);

int scandir(const char* name, struct dirent*** list, int (*filter)(const struct dirent*),
            int (*compare)(const struct dirent**, const struct dirent**));
int alphasort(const struct dirent** a, const struct dirent** b);

#ifdef __cplusplus
}
#endif

/* glibc's *64 names for the GNU dialect (runtime/large_file.h). */
#include "runtime/large_file.h"

#endif
