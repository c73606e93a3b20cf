/*
 * The module's <endian.h>: the C library's (the htobe16 ... le64toh family,
 * and LITTLE_ENDIAN, BIG_ENDIAN, BYTE_ORDER for the BSD and GNU dialects),
 * with glibc's double-underscore names, which glibc shows in every dialect.
 */
#ifndef RUNTIME_ENDIAN_H
#define RUNTIME_ENDIAN_H

#include_next <endian.h>

#ifndef __BYTE_ORDER
#define __LITTLE_ENDIAN _LITTLE_ENDIAN
#define __BIG_ENDIAN _BIG_ENDIAN
#define __PDP_ENDIAN _PDP_ENDIAN
#define __BYTE_ORDER _BYTE_ORDER
#define __FLOAT_WORD_ORDER _BYTE_ORDER
#endif

#endif
