/*
 * The module's <sys/config.h>, which every header of the C library reads
 * first. picolibc's own reads <float.h> for three comparisons of long double
 * with double; that #include would find a program's own float.h on its
 * include path (-I.) ahead of the compiler's, in every file. Here the same
 * settings come from the compiler's predefined macros, and no system header
 * brings in float.h's names unasked. What picolibc's file sets for this
 * processor, and nothing else: the console tree's test of the headers
 * compares the two.
 */
#ifndef __SYS_CONFIG_H__
#define __SYS_CONFIG_H__

#include <machine/ieeefp.h>
#include <sys/features.h>
#include <newlib.h>

#ifndef __INT_MAX__
#define __INT_MAX__ 2147483647
#endif
#ifndef __LONG_MAX__
#define __LONG_MAX__ 2147483647L
#endif

#ifndef _POINTER_INT
#define _POINTER_INT long
#endif

#undef __RAND_MAX
#if __INT_MAX__ == 32767
#define __RAND_MAX 32767
#else
#define __RAND_MAX 0x7fffffff
#endif

#ifndef __EXPORT
#define __EXPORT
#endif
#ifndef __IMPORT
#define __IMPORT
#endif

#ifdef PICOLIBC_TLS
#define NEWLIB_THREAD_LOCAL __thread
#else
#define NEWLIB_THREAD_LOCAL
#endif

#if defined(_WANT_REENT_SMALL) && !defined(_REENT_SMALL)
#define _REENT_SMALL
#endif
#if defined(_WANT_USE_LONG_TIME_T) && !defined(_USE_LONG_TIME_T)
#define _USE_LONG_TIME_T
#endif
#if defined(_WANT_USE_GDTOA) && !defined(_USE_GDTOA)
#define _USE_GDTOA
#endif
#if defined(_WANT_REENT_BACKWARD_BINARY_COMPAT) && !defined(_REENT_BACKWARD_BINARY_COMPAT)
#define _REENT_BACKWARD_BINARY_COMPAT
#endif

#define _REENT_THREAD_LOCAL

#ifdef _MB_EXTENDED_CHARSETS_ALL
#define _MB_EXTENDED_CHARSETS_ISO 1
#define _MB_EXTENDED_CHARSETS_WINDOWS 1
#endif

#if __LDBL_MANT_DIG__ == __DBL_MANT_DIG__ && __LDBL_MIN_EXP__ == __DBL_MIN_EXP__ && \
    __LDBL_MAX_EXP__ == __DBL_MAX_EXP__
#define _LDBL_EQ_DBL
#endif

#if defined(_LDBL_EQ_DBL) || (defined(__SIZEOF_LONG_DOUBLE__) && __SIZEOF_LONG_DOUBLE__ <= 8) || \
    __LDBL_MANT_DIG__ == 64 || __LDBL_MANT_DIG__ == 113
#define _HAVE_LONG_DOUBLE_MATH
#endif

#endif
