/* SDL 1.2's build configuration for the console module. */
#ifndef _SDL_config_h
#define _SDL_config_h

#include "SDL_platform.h"

/* The C library: picolibc's headers behind the runtime's own. */
#define HAVE_LIBC 1
#define SDL_HAS_64BIT_TYPE 1
#define SDL_BYTEORDER 1234

#define HAVE_SYS_TYPES_H 1
#define HAVE_STDIO_H 1
#define STDC_HEADERS 1
#define HAVE_STDLIB_H 1
#define HAVE_STDARG_H 1
#define HAVE_STRING_H 1
#define HAVE_STRINGS_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDINT_H 1
#define HAVE_CTYPE_H 1
#define HAVE_MATH_H 1

/* Allocation goes to the tracked heap; no alloca, task stacks are small. */
#define HAVE_MALLOC 1
#define HAVE_CALLOC 1
#define HAVE_REALLOC 1
#define HAVE_FREE 1

/* HAVE_GETENV and HAVE_PUTENV stay undefined: the module has no process
   environment, so SDL keeps its own list, which SDL_putenv fills. */

#define HAVE_QSORT 1
#define HAVE_ABS 1
#define HAVE_MEMSET 1
#define HAVE_MEMCPY 1
#define HAVE_MEMMOVE 1
#define HAVE_MEMCMP 1
#define HAVE_STRLEN 1
#define HAVE_STRLCPY 1
#define HAVE_STRLCAT 1
#define HAVE_STRDUP 1
#define HAVE_STRCHR 1
#define HAVE_STRRCHR 1
#define HAVE_STRSTR 1
#define HAVE_STRTOL 1
#define HAVE_STRTOUL 1
#define HAVE_STRTOLL 1
#define HAVE_STRTOULL 1
#define HAVE_STRTOD 1
#define HAVE_ATOI 1
#define HAVE_ATOF 1
#define HAVE_STRCMP 1
#define HAVE_STRNCMP 1
#define HAVE_STRCASECMP 1
#define HAVE_STRNCASECMP 1
#define HAVE_SSCANF 1
#define HAVE_SNPRINTF 1
#define HAVE_VSNPRINTF 1

/* SDL's 32-bit fill (SDL_FillRect's) stores eight words an instruction here
   (src/stdlib/SDL_fill_arm.S), where SDL's generic loop stores one. */
#ifdef __cplusplus
extern "C"
#endif
void SDL_FillWords(void *dst, unsigned int value, unsigned int count);
#define SDL_memset4(dst, val, len) SDL_FillWords((dst), (val), (len))

/* Threads on the kernel's tasks, the buttons as a joystick, SDL's dummy
   CD-ROM (no drives); no shared objects. */
#ifndef TROMBLE_SDL_WITHOUT_VANDRO_THREAD
#define SDL_THREAD_VANDRO 1
#else
#define SDL_THREADS_DISABLED 1
#endif
#ifndef TROMBLE_SDL_WITHOUT_VANDRO_JOYSTICK
#define SDL_JOYSTICK_VANDRO 1
#else
#define SDL_JOYSTICK_DISABLED 1
#endif
#define SDL_CDROM_DUMMY 1
#define SDL_LOADSO_DISABLED 1

/* Video: the LCD driver, then SDL's dummy. Audio: the console's driver alone.
   Ticks and delays: the console's timer. While a driver's sources are not in
   the tree yet, the build says so with a TROMBLE_SDL_WITHOUT_* macro. */
#ifndef TROMBLE_SDL_WITHOUT_SLCD
#define SDL_VIDEO_DRIVER_SLCD 1
#endif
#define SDL_VIDEO_DRIVER_DUMMY 1
#ifndef TROMBLE_SDL_WITHOUT_VANDRO_AUDIO
#define SDL_AUDIO_DRIVER_VANDRO 1
#endif
#ifndef TROMBLE_SDL_WITHOUT_VANDRO_TIMER
#define SDL_TIMER_VANDRO 1
#else
#define SDL_TIMER_DUMMY 1
#endif

#endif /* _SDL_config_h */
