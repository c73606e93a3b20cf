/*
 * Linux's <sys/random.h>: getrandom and getentropy, from the firmware's
 * "random" device (runtime/getentropy.cpp). The flags are accepted and
 * change nothing: the device never blocks.
 */
#ifndef RUNTIME_SYS_RANDOM_H
#define RUNTIME_SYS_RANDOM_H

#include <sys/types.h>

#define GRND_NONBLOCK 0x01
#define GRND_RANDOM 0x02
#define GRND_INSECURE 0x04

#ifdef __cplusplus
extern "C" {
#endif

ssize_t getrandom(void* buffer, size_t length, unsigned int flags);
int getentropy(void* buffer, size_t length);

#ifdef __cplusplus
}
#endif

#endif
