# find_package(VandroSDK): the console's runtime and libraries as imported
# targets, and vandro_add_module to link a module image with them.
#
#   cmake_minimum_required(VERSION 3.25)
#   project(mygame C CXX)
#   find_package(VandroSDK REQUIRED)
#   vandro_add_module(NAME mygame SOURCES main.c LIBRARIES Vandro::SDL_ttf)
#
# configured with -DCMAKE_TOOLCHAIN_FILE=<sdk>/cmake/vandro-toolchain.cmake.
# Everything is found relative to this file: the SDK folder can be moved.

if(TARGET Vandro::runtime)
    return()
endif()
cmake_minimum_required(VERSION 3.25)

get_filename_component(_vandro_sdk "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(VandroSDK_ROOT "${_vandro_sdk}")
set(VANDRO_SDK_BIN "${_vandro_sdk}/bin")
set(VANDRO_SIM "${_vandro_sdk}/bin/vandro-sim")

if(NOT CMAKE_C_COMPILER MATCHES "arm-none-eabi" AND NOT CMAKE_CXX_COMPILER MATCHES "arm-none-eabi")
    set(VandroSDK_FOUND FALSE)
    set(VandroSDK_NOT_FOUND_MESSAGE
        "the Vandro SDK builds console modules with its own toolchain: configure with "
        "-DCMAKE_TOOLCHAIN_FILE=${_vandro_sdk}/cmake/vandro-toolchain.cmake")
    return()
endif()

# The runtime: its headers (ahead of the C library's) and the link group of
# the runtime, the C library as the runtime renames it, the standard C++
# library and libgcc, which call one another. vandro_add_module links it last; every library links it too, so
# the group follows whatever calls into it.
add_library(Vandro::runtime INTERFACE IMPORTED)
set_target_properties(Vandro::runtime PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_vandro_sdk}/include"
    INTERFACE_LINK_LIBRARIES
        "-Wl,--start-group;${_vandro_sdk}/lib/libruntime.a;${_vandro_sdk}/lib/libc.a;${_vandro_sdk}/lib/libstdc++.a;-lgcc;-Wl,--end-group")

# name  archive  include folders (below include/)  dependencies
function(_vandro_sdk_library name archive includes deps)
    set(file "${_vandro_sdk}/lib/${archive}")
    if(NOT EXISTS "${file}")
        return()
    endif()
    add_library(Vandro::${name} STATIC IMPORTED)
    set(dirs "${_vandro_sdk}/include")
    foreach(dir ${includes})
        list(APPEND dirs "${_vandro_sdk}/include/${dir}")
    endforeach()
    set(links "")
    foreach(dep ${deps})
        list(APPEND links Vandro::${dep})
    endforeach()
    list(APPEND links Vandro::runtime)
    set_target_properties(Vandro::${name} PROPERTIES
        IMPORTED_LOCATION "${file}"
        INTERFACE_INCLUDE_DIRECTORIES "${dirs}"
        INTERFACE_LINK_LIBRARIES "${links}")
endfunction()

_vandro_sdk_library(z          libz.a           ""          "")
_vandro_sdk_library(png        libpng16.a       "libpng16"  "z")
_vandro_sdk_library(jpeg       libjpeg.a        ""          "")
_vandro_sdk_library(ogg        libogg.a         ""          "")
_vandro_sdk_library(vorbisidec libvorbisidec.a  ""          "ogg")
_vandro_sdk_library(mikmod     libmikmod.a      ""          "")
_vandro_sdk_library(freetype   libfreetype.a    "freetype2" "")
_vandro_sdk_library(control    libvandro_control.a ""       "")
_vandro_sdk_library(compat     libtromble_compat.a ""       "")
_vandro_sdk_library(SDL        libSDL.a         "SDL"       "control")
_vandro_sdk_library(SDL_mixer  libSDL_mixer.a   "SDL"       "SDL;vorbisidec;ogg;mikmod")
_vandro_sdk_library(SDL_image  libSDL_image.a   "SDL"       "SDL;png;jpeg;z;compat")
_vandro_sdk_library(SDL_ttf    libSDL_ttf.a     "SDL"       "SDL;freetype;compat")
_vandro_sdk_library(console_stdio libruntime_console_stdio.a "" "")

# FreeType is configured for the console: TrueType only, its own module list.
set_property(TARGET Vandro::freetype APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS
    "FT_CONFIG_MODULES_H=<tromble/ftmodule.h>" "FT_CONFIG_OPTIONS_H=<tromble/ftoption.h>")

# What the SDK was built with: the runtime's wraps, and the link options of the
# libraries (the compatibility layer's wraps of the image decoders the console
# does not offer; the symbol that pulls in the debug console's writer).
include("${CMAKE_CURRENT_LIST_DIR}/VandroSDKSettings.cmake")
foreach(_vandro_name compat console_stdio control SDL SDL_mixer SDL_image SDL_ttf
                     z png jpeg ogg vorbisidec mikmod freetype)
    if(TARGET Vandro::${_vandro_name} AND VANDRO_SDK_LINK_OPTIONS_${_vandro_name})
        set_property(TARGET Vandro::${_vandro_name} APPEND PROPERTY INTERFACE_LINK_OPTIONS
                     ${VANDRO_SDK_LINK_OPTIONS_${_vandro_name}})
    endif()
endforeach()

# What vandro_add_module needs (see VandroModule.cmake).
set(VANDRO_MODULE_LINK_SCRIPT "${_vandro_sdk}/lib/vandro/module.ld" CACHE INTERNAL "")
set(VANDRO_MODULE_NO_UNWIND_SCRIPT "${_vandro_sdk}/lib/vandro/module_no_unwind.ld" CACHE INTERNAL "")
set(VANDRO_MODULE_SYMBOLS "${_vandro_sdk}/lib/vandro/module_symbols.o" CACHE INTERNAL "")
set(VANDRO_MODULE_RUNTIME Vandro::runtime CACHE INTERNAL "")
set(VANDRO_MODULE_CONSOLE_STDIO Vandro::console_stdio CACHE INTERNAL "")
set(VANDRO_MODULE_WRAPS ${VANDRO_SDK_MODULE_WRAPS} CACHE INTERNAL "")
set(VANDRO_MODPOST "${_vandro_sdk}/bin/modpost" CACHE INTERNAL "")
set(VANDRO_MODINSPECT "${_vandro_sdk}/bin/modinspect" CACHE INTERNAL "")
set(VANDRO_MODULE_DEPENDS "" CACHE INTERNAL "")
include("${CMAKE_CURRENT_LIST_DIR}/VandroModule.cmake")

# POSIX threads are in the module's C library (the runtime), as in glibc 2.34
# and later: a project that links "pthread" by name, as desktop build files
# do, links nothing more.
if(NOT TARGET pthread)
    add_library(pthread INTERFACE IMPORTED)
endif()

set(VandroSDK_FOUND TRUE)
