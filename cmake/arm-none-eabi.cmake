# Toolchain for the console module: ARM926EJ-S, ARM state, soft float,
# picolibc's headers and libraries (but not its start-up file or link script:
# the module has its own, see cmake/module.cmake).

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_AR arm-none-eabi-ar)
set(CMAKE_RANLIB arm-none-eabi-ranlib)
set(CMAKE_OBJCOPY arm-none-eabi-objcopy)

# Nothing can run here, and the link needs the module's own script, so probe
# the compilers with a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(TROMBLE_PICOLIBC_DIR /usr/lib/picolibc/arm-none-eabi CACHE PATH "picolibc for arm-none-eabi")
# The SDK's toolchain file points this at the headers it carries.
if(NOT TROMBLE_PICOLIBC_INCLUDE_DIR)
    set(TROMBLE_PICOLIBC_INCLUDE_DIR ${TROMBLE_PICOLIBC_DIR}/include)
endif()

# picolibc's headers come last, after the module's own C library headers
# (runtime/include), which the runtime's targets put first. Its specs file is
# not used: it would put its headers first and add its own start-up and link
# script. picolibc keeps errno thread-local, with the local-exec model.
# time_t is 64 bits wide, as picolibc and the C++ library are built: one width
# across every library a module links (it also outlives 2038).
# SDL refuses short enums; every object of the module is built without them.
set(TROMBLE_ARM_FLAGS "-marm -mcpu=arm926ej-s -mfloat-abi=soft -fno-short-enums")
string(APPEND TROMBLE_ARM_FLAGS " -ffunction-sections -fdata-sections -ftls-model=local-exec")
string(APPEND TROMBLE_ARM_FLAGS " -isystem ${TROMBLE_PICOLIBC_INCLUDE_DIR}")
set(CMAKE_C_FLAGS_INIT "${TROMBLE_ARM_FLAGS}")
# C++: the project's own console code (game, port, runtime) is freestanding,
# without exceptions, RTTI or the standard C++ library. Modules built with the
# SDK get the whole language: its toolchain file drops these flags.
set(TROMBLE_FREESTANDING_CXX_FLAGS "-fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit")
set(CMAKE_CXX_FLAGS_INIT "${TROMBLE_ARM_FLAGS} ${TROMBLE_FREESTANDING_CXX_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-marm -mcpu=arm926ej-s -mfloat-abi=soft")
# The C library and libgcc are named by cmake/module.cmake, in one link group.
# picolibc is built with short enums, the module without: no enum crosses
# between them in what the module calls (text and memory operations,
# formatting, number parsing, mathematics), so the linker's warning is off.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostartfiles -nostdlib -Wl,--gc-sections -Wl,-z,max-page-size=4")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--build-id=none -Wl,--no-enum-size-warning")

# The build types, as cache entries because CMake would add its own (-O3) to an
# _INIT value. Release (the default) is optimised for size without asserts;
# Debug keeps asserts and debuggable code; RelWithDebInfo is Release with -g.
foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "")
    set(CMAKE_${lang}_FLAGS_MINSIZEREL "-Os -DNDEBUG" CACHE STRING "")
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-Os -g -DNDEBUG" CACHE STRING "")
    set(CMAKE_${lang}_FLAGS_DEBUG "-Og -g" CACHE STRING "")
endforeach()
set(CMAKE_ASM_FLAGS_RELEASE "" CACHE STRING "")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
