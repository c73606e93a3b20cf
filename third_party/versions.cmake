# The Debian releases the console build takes its third-party libraries from,
# pinned to bookworm's main archive (the security archive's newer files are
# not served here). Overridable from the cache when Debian moves on.

set(TROMBLE_SDL_DEB_VERSION      "1.2.15+dfsg2-8"        CACHE STRING "libsdl1.2 source version")
set(TROMBLE_SDL_MIXER_DEB_VERSION "1.2.12-17"            CACHE STRING "sdl-mixer1.2 source version")
set(TROMBLE_TREMOR_DEB_VERSION   "1.2.1+git20180316-7"   CACHE STRING "libvorbisidec source version")
set(TROMBLE_OGG_DEB_VERSION      "1.3.5-3"               CACHE STRING "libogg source version")
set(TROMBLE_MIKMOD_DEB_VERSION   "3.3.11.1-7"            CACHE STRING "libmikmod source version")
set(TROMBLE_FREETYPE_DEB_VERSION "2.12.1+dfsg-5+deb12u4" CACHE STRING "freetype source version")
set(TROMBLE_PNG_DEB_VERSION      "1.6.39-2+deb12u5"      CACHE STRING "libpng1.6 source version")
set(TROMBLE_ZLIB_DEB_VERSION     "1:1.2.13.dfsg-1"       CACHE STRING "zlib source version")
set(TROMBLE_JPEG_DEB_VERSION     "1:2.1.5-2"             CACHE STRING "libjpeg-turbo source version")
set(TROMBLE_SDL_IMAGE_DEB_VERSION "1.2.12-13+b2"         CACHE STRING "libsdl-image1.2-dev armel version")
set(TROMBLE_SDL_TTF_DEB_VERSION  "2.0.11-6"              CACHE STRING "libsdl-ttf2.0-dev armel version")

# Games from Debian's archive that the SDK's tests build unchanged (sources
# only; the tests compile them through the installed SDK). Their Debian
# tarballs are not served, so their original tarballs are used as they are.
# Each entry is a source package and its version.
set(TROMBLE_GAMES
    "meritous=1.5-1.1"
    "dd2=0.2.2-4"
    "madbomber=0.2.5-9"
    "alienblaster=1.1.0-11"
    "abe=1.1+dfsg-5"
    "kobodeluxe=0.5.1-10")

# The libraries' own test suites (./tromble conformance, tests/conformance):
# libstdc++'s from the compiler's source package, the C library's from newlib.
set(TROMBLE_GCC_SOURCE_DEB_VERSION "15:12.2.rel1-1"       CACHE STRING "gcc-arm-none-eabi-source version")
set(TROMBLE_NEWLIB_DEB_VERSION   "3.3.0-1.3+deb12u1"     CACHE STRING "newlib source version")
