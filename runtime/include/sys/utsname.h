/* The module's <sys/utsname.h>: what uname tells of the console (runtime/uname.cpp). */
#ifndef RUNTIME_SYS_UTSNAME_H
#define RUNTIME_SYS_UTSNAME_H

#ifdef __cplusplus
extern "C" {
#endif

#define _UTSNAME_LENGTH 65

struct utsname {
    char sysname[_UTSNAME_LENGTH];
    char nodename[_UTSNAME_LENGTH];
    char release[_UTSNAME_LENGTH];
    char version[_UTSNAME_LENGTH];
    char machine[_UTSNAME_LENGTH];
};

int uname(struct utsname* name);

#ifdef __cplusplus
}
#endif

#endif
