/* The module's <sys/stat.h>: what the firmware's file system can answer. */
#ifndef RUNTIME_SYS_STAT_H
#define RUNTIME_SYS_STAT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* st_mode is 16 for a drive and 1 for any other name that exists. */
struct stat {
    uint32_t st_mode;
    int32_t st_size;
    int32_t st_mtime;
    int32_t FAKE_STAT;
};

int stat(const char* path, struct stat* buf);
int mkdir(const char* path, uint32_t mode);

#ifdef __cplusplus
}
#endif

#endif
