/*
 * The module's <features.h>: the C library's choice of what its headers
 * show (<sys/features.h>), under the names glibc's programs test: __USE_GNU
 * for _GNU_SOURCE, __USE_MISC for the BSD and System V names, __USE_POSIX*,
 * __USE_XOPEN*, __USE_LARGEFILE64, and __GNUC_PREREQ. __GLIBC__ stays
 * undefined: this is not glibc, and programs that test for it want glibc's
 * internals.
 */
#ifndef RUNTIME_FEATURES_H
#define RUNTIME_FEATURES_H

#if defined(__has_include_next) && __has_include_next(<features.h>)
/* A C library with its own: the host's, where the runtime's host tests
   compile its files with these headers first. */
#include_next <features.h>
#else

#include <sys/cdefs.h>
#include <sys/features.h>

#if __GNU_VISIBLE
#define __USE_GNU 1
#endif
#if __MISC_VISIBLE
#define __USE_MISC 1
#endif
#if __BSD_VISIBLE
#define __USE_BSD 1
#endif
#if __SVID_VISIBLE
#define __USE_SVID 1
#endif
#if __POSIX_VISIBLE
#define __USE_POSIX 1
#endif
#if __POSIX_VISIBLE >= 199209
#define __USE_POSIX2 1
#endif
#if __POSIX_VISIBLE >= 199309
#define __USE_POSIX199309 1
#endif
#if __POSIX_VISIBLE >= 199506
#define __USE_POSIX199506 1
#endif
#if __POSIX_VISIBLE >= 200112
#define __USE_XOPEN2K 1
#endif
#if __POSIX_VISIBLE >= 200809
#define __USE_XOPEN2K8 1
#endif
#if __XSI_VISIBLE
#define __USE_XOPEN 1
#endif
#if __XSI_VISIBLE >= 500
#define __USE_UNIX98 1
#define __USE_XOPEN_EXTENDED 1
#endif
#if __ISO_C_VISIBLE >= 1999
#define __USE_ISOC99 1
#endif
#if __ISO_C_VISIBLE >= 2011
#define __USE_ISOC11 1
#endif
#if defined(_LARGEFILE64_SOURCE) || defined(_GNU_SOURCE)
#define __USE_LARGEFILE64 1
#endif

#endif

#endif
