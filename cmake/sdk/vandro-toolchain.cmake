# The SDK's toolchain file: configure a module project with
#   cmake -DCMAKE_TOOLCHAIN_FILE=<sdk>/cmake/vandro-toolchain.cmake ...
# It selects the ARM compiler with the console's flags, takes the C library
# headers from the SDK, and lets find_package(VandroSDK) find the SDK.

get_filename_component(_vandro_sdk_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(TROMBLE_PICOLIBC_INCLUDE_DIR "${_vandro_sdk_root}/include/picolibc")
include("${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake")

# A module's C++ is the whole language: exceptions, RTTI, the standard library
# (libstdc++ for picolibc, in lib/), static objects whose destructors run at
# the module's end. The project's own console code alone is built without.
# int32_t is int, as on ARM Linux: include/vandro/int32.h says why.
set(_vandro_int32 "-include \"${_vandro_sdk_root}/include/vandro/int32.h\"")
string(APPEND CMAKE_C_FLAGS_INIT " ${_vandro_int32}")
set(CMAKE_CXX_FLAGS_INIT "${TROMBLE_ARM_FLAGS} ${_vandro_int32}")

# find_package(Threads): POSIX threads are in the C library, <pthread.h>
# among the SDK's headers. Its probes could not tell (they compile without
# the SDK's include folder, which modules take from find_package(VandroSDK)),
# and would settle on a -lpthreads that does not exist.
set(CMAKE_HAVE_PTHREAD_H 1 CACHE INTERNAL "<pthread.h> is the SDK's")
set(CMAKE_HAVE_LIBC_PTHREAD 1 CACHE INTERNAL "POSIX threads are in the module's C library")

list(APPEND CMAKE_PREFIX_PATH "${_vandro_sdk_root}")
# The package is found in the SDK whatever the find-root settings say.
set(VandroSDK_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE PATH "The Vandro SDK's package folder")

# Modules are built for size unless the project asks otherwise: Release
# (-Os, NDEBUG) is the default, Debug (-Og -g, asserts on) the other usual one.
if(NOT DEFINED CMAKE_BUILD_TYPE AND NOT DEFINED ENV{CMAKE_BUILD_TYPE})
    set(CMAKE_BUILD_TYPE Release CACHE STRING
        "Build type: Release (-Os, NDEBUG), Debug (-Og -g, asserts on), RelWithDebInfo, MinSizeRel")
endif()
