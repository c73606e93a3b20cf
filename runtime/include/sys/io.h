/*
 * The module's <sys/io.h>: ports of the PC's kind do not exist on this
 * processor; iopl and ioperm fail with ENOSYS (runtime/kernel_absent.cpp).
 */
#ifndef _SYS_IO_H
#define _SYS_IO_H

#ifdef __cplusplus
extern "C" {
#endif

int iopl(int level);
int ioperm(unsigned long from, unsigned long count, int on);

#ifdef __cplusplus
}
#endif

#endif
