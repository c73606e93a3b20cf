/*
 * The module's <sys/sysmacros.h>: a device number's parts, laid out as
 * glibc lays them out (runtime/sysmacros.cpp).
 */
#ifndef _SYS_SYSMACROS_H
#define _SYS_SYSMACROS_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

unsigned int gnu_dev_major(unsigned long long device);
unsigned int gnu_dev_minor(unsigned long long device);
unsigned long long gnu_dev_makedev(unsigned int major, unsigned int minor);

#ifdef __cplusplus
}
#endif

#undef major
#undef minor
#undef makedev
#define major(device) gnu_dev_major(device)
#define minor(device) gnu_dev_minor(device)
#define makedev(major, minor) gnu_dev_makedev((major), (minor))

#endif
