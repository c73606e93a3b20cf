/*
 * Read before anything else by every C and C++ file of a module built with the
 * SDK (the toolchain file's -include). int32_t, uint32_t and their least-width
 * kin are int and unsigned int, and their limits and constants have those
 * types, as on ARM Linux; the compiler's own choice for this target is long.
 * Code written on Linux that mixes Sint32* and int*, or passes INT32_MAX to
 * std::max with an int, then compiles unchanged. int and long have the same
 * size, alignment and calling convention here, so libraries built with
 * either choice link together.
 */
#ifndef VANDRO_INT32_H
#define VANDRO_INT32_H

#undef __INT32_TYPE__
#define __INT32_TYPE__ int
#undef __UINT32_TYPE__
#define __UINT32_TYPE__ unsigned int
#undef __INT_LEAST32_TYPE__
#define __INT_LEAST32_TYPE__ int
#undef __UINT_LEAST32_TYPE__
#define __UINT_LEAST32_TYPE__ unsigned int

#undef __INT32_MAX__
#define __INT32_MAX__ 0x7fffffff
#undef __UINT32_MAX__
#define __UINT32_MAX__ 0xffffffffU
#undef __INT_LEAST32_MAX__
#define __INT_LEAST32_MAX__ 0x7fffffff
#undef __UINT_LEAST32_MAX__
#define __UINT_LEAST32_MAX__ 0xffffffffU

#undef __INT32_C
#define __INT32_C(c) c
#undef __UINT32_C
#define __UINT32_C(c) c##U

#endif
