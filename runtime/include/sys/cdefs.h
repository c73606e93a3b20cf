/*
 * The module's <sys/cdefs.h>: the C library's (BSD's names), with the names
 * of glibc's that programs and the GNU code they carry use in their own
 * declarations. Its FALLTHROUGH shorthand, meant for the library's own
 * sources, does not reach a program: the name is the program's to own
 * (libjpeg-turbo defines it its own way, before its system headers), so
 * whatever it meant before this header, it means after.
 */
#ifndef RUNTIME_SYS_CDEFS_H
#define RUNTIME_SYS_CDEFS_H

#pragma push_macro("FALLTHROUGH")
#include_next <sys/cdefs.h>
#pragma pop_macro("FALLTHROUGH")

#ifndef __GNUC_PREREQ
#define __GNUC_PREREQ(major, minor) \
    ((__GNUC__ << 16) + __GNUC_MINOR__ >= ((major) << 16) + (minor))
#endif
#ifndef __THROWNL
#define __THROWNL __THROW
#endif
#ifndef __NTH
#define __NTH(declaration) declaration __THROW
#endif
#ifndef __wur
#define __attribute_warn_unused_result__ __attribute__((__warn_unused_result__))
#define __wur __attribute_warn_unused_result__
#endif
#ifndef __attribute_const__
#define __attribute_const__ __attribute__((__const__))
#endif
#ifndef __attribute_noinline__
#define __attribute_noinline__ __attribute__((__noinline__))
#endif
#ifndef __attribute_used__
#define __attribute_used__ __attribute__((__used__))
#endif
#ifndef __attribute_deprecated__
#define __attribute_deprecated__ __attribute__((__deprecated__))
#endif
#ifndef __attribute_format_arg__
#define __attribute_format_arg__(x) __attribute__((__format_arg__(x)))
#endif
#ifndef __attribute_maybe_unused__
#define __attribute_maybe_unused__ __attribute__((__unused__))
#endif
#ifndef __glibc_likely
#define __glibc_unlikely(condition) __builtin_expect((condition), 0)
#define __glibc_likely(condition) __builtin_expect((condition), 1)
#endif
#ifndef __glibc_has_attribute
#define __glibc_has_attribute(attribute) __has_attribute(attribute)
#endif

#endif
