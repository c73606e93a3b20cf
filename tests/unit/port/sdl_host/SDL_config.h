/* SDL's configuration for compiling the port natively in unit tests: like the
   console's, SDL keeps its own environment list (SDL_getenv is SDL's function,
   faked here) and has no threads. */
#ifndef _SDL_config_h
#define _SDL_config_h

#include "SDL_platform.h"

#define HAVE_STDINT_H 1
#define HAVE_STDDEF_H 1
#define HAVE_STDARG_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_MALLOC 1
#define HAVE_FREE 1
#define HAVE_MEMSET 1
#define HAVE_MEMCPY 1

#define SDL_HAS_64BIT_TYPE 1
#define SDL_BYTEORDER 1234

#define SDL_THREADS_DISABLED 1
#define SDL_JOYSTICK_DISABLED 1
#define SDL_CDROM_DISABLED 1
#define SDL_LOADSO_DISABLED 1

#endif
