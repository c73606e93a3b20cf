/* libmikmod's build configuration for the console module: no output driver
   but the silent one (SDL_mixer mixes through it), no threads, no POSIX. */
#ifndef TROMBLE_MIKMOD_CONFIG_H
#define TROMBLE_MIKMOD_CONFIG_H

#define HAVE_LIMITS_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_STRINGS_H 1
#define HAVE_MEMCMP 1
#define HAVE_STRSTR 1
#define HAVE_SNPRINTF 1
#define STDC_HEADERS 1

#define MIKMOD_UNIX 0

#define PACKAGE "libmikmod"
#define VERSION "3.3.11.1"

#endif
