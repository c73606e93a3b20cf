# The SDK's toolchain file: configure a module project with
#   cmake -DCMAKE_TOOLCHAIN_FILE=<sdk>/cmake/vandro-toolchain.cmake ...
# It selects the ARM compiler with the console's flags, takes the C library
# headers from the SDK, and lets find_package(VandroSDK) find the SDK.

get_filename_component(_vandro_sdk_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(TROMBLE_PICOLIBC_INCLUDE_DIR "${_vandro_sdk_root}/include/picolibc")
include("${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake")

list(APPEND CMAKE_PREFIX_PATH "${_vandro_sdk_root}")
# The package is found in the SDK whatever the find-root settings say.
set(VandroSDK_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE PATH "The Vandro SDK's package folder")

# Modules are built for size unless the project asks otherwise.
if(NOT DEFINED CMAKE_BUILD_TYPE AND NOT DEFINED ENV{CMAKE_BUILD_TYPE})
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type (Release: optimised for size)")
endif()
