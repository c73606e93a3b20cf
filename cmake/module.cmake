# The pieces of a module image in the console tree: the import slots and
# tables generated from runtime/services.list, picolibc as the runtime renames
# it, the link script and the host tools that finish and check images. The
# function that links modules, vandro_add_module (tromble_add_module is its
# earlier name), is in VandroModule.cmake, which the SDK installs too.

include_guard(GLOBAL)
include(ExternalProject)

set(TROMBLE_MODULE_LINK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../runtime/module.ld)
get_filename_component(TROMBLE_MODULE_LINK_SCRIPT ${TROMBLE_MODULE_LINK_SCRIPT} ABSOLUTE)

# The host tools that finish and check images, built with the host compiler in
# a tree of their own, so the console tree never waits for the host tree.
# Their build runs again when one of their files changes, not at every build,
# so that a build with nothing to do stays quick.
# ./tromble builds the host tree's own modinspect and modpost before the
# console tree and names that tree here, so that they are not built twice;
# the console tree then only checks that they are there.
set(TROMBLE_HOST_TOOLS_DIR "" CACHE PATH
    "A host build tree whose tools/modimage already holds modinspect and modpost")
if(TROMBLE_HOST_TOOLS_DIR)
    set(TROMBLE_MODINSPECT ${TROMBLE_HOST_TOOLS_DIR}/tools/modimage/modinspect)
    set(TROMBLE_MODPOST ${TROMBLE_HOST_TOOLS_DIR}/tools/modimage/modpost)
    add_custom_target(host_tools
        COMMAND sh -c "[ -x \"$0\" ] && [ -x \"$1\" ] || { echo \"build modinspect and modpost in $2 first (./tromble does)\" >&2; exit 1; }"
                ${TROMBLE_MODINSPECT} ${TROMBLE_MODPOST} ${TROMBLE_HOST_TOOLS_DIR}
        VERBATIM)
else()
    find_program(TROMBLE_HOST_CXX NAMES c++ g++ REQUIRED)
    set(TROMBLE_HOST_TOOLS ${CMAKE_BINARY_DIR}/host-tools)
    file(GLOB_RECURSE TROMBLE_HOST_TOOL_FILES CONFIGURE_DEPENDS
        ${TROMBLE_ROOT}/tools/*.cpp ${TROMBLE_ROOT}/tools/*.h ${TROMBLE_ROOT}/tools/*.cmake
        ${TROMBLE_ROOT}/tools/*CMakeLists.txt)
    ExternalProject_Add(host_tools
        SOURCE_DIR ${TROMBLE_ROOT}/tools
        BINARY_DIR ${TROMBLE_HOST_TOOLS}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${TROMBLE_HOST_CXX}
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${TROMBLE_HOST_TOOLS}/modimage/modinspect
                         ${TROMBLE_HOST_TOOLS}/modimage/modpost)
    ExternalProject_Add_StepDependencies(host_tools build ${TROMBLE_HOST_TOOL_FILES})
    set(TROMBLE_MODINSPECT ${TROMBLE_HOST_TOOLS}/modimage/modinspect)
    set(TROMBLE_MODPOST ${TROMBLE_HOST_TOOLS}/modimage/modpost)
endif()

# Import slots, import and export tables, section information.
set(module_symbols_source ${CMAKE_BINARY_DIR}/module/symbol.S)
add_custom_command(
    OUTPUT ${module_symbols_source}
    COMMAND ${CMAKE_COMMAND} -DLIST=${TROMBLE_ROOT}/runtime/services.list
            -DOUT=${module_symbols_source} -P ${TROMBLE_ROOT}/runtime/symbol.cmake
    DEPENDS ${TROMBLE_ROOT}/runtime/services.list ${TROMBLE_ROOT}/runtime/symbol.cmake
    COMMENT "Import slots and tables from runtime/services.list")
add_library(module_symbols OBJECT ${module_symbols_source})

# picolibc supplies what the runtime does not. Its own stream functions share
# names with the runtime's but not their FILE, and its formatting into buffers
# calls vfprintf: a private copy of the library renames every name the runtime
# defines (runtime/libc.names), so picolibc keeps calling its own. The memory
# functions the runtime defines in assembly (runtime/libc.replaced) go the other
# way: picolibc's byte loops are taken out, and picolibc calls the runtime's.
set(TROMBLE_PICOLIBC ${CMAKE_BINARY_DIR}/module/libc.a)
set(picolibc_renames ${CMAKE_BINARY_DIR}/module/libc.renames)
add_custom_command(
    OUTPUT ${TROMBLE_PICOLIBC}
    COMMAND ${CMAKE_COMMAND} -DNAMES=${TROMBLE_ROOT}/runtime/libc.names -DOUT=${picolibc_renames}
            -P ${TROMBLE_ROOT}/runtime/libc_renames.cmake
    COMMAND ${CMAKE_OBJCOPY} --redefine-syms=${picolibc_renames}
            ${TROMBLE_PICOLIBC_DIR}/lib/libc.a ${TROMBLE_PICOLIBC}
    COMMAND ${CMAKE_COMMAND} -DAR=${CMAKE_AR} -DNM=${CMAKE_NM} -DLIB=${TROMBLE_PICOLIBC}
            -DNAMES=${TROMBLE_ROOT}/runtime/libc.replaced -P ${TROMBLE_ROOT}/runtime/libc_replace.cmake
    DEPENDS ${TROMBLE_ROOT}/runtime/libc.names ${TROMBLE_ROOT}/runtime/libc_renames.cmake
            ${TROMBLE_ROOT}/runtime/libc.replaced ${TROMBLE_ROOT}/runtime/libc_replace.cmake
            ${TROMBLE_PICOLIBC_DIR}/lib/libc.a
    COMMENT "picolibc without the runtime's names")
add_custom_target(module_picolibc DEPENDS ${TROMBLE_PICOLIBC})
add_library(picolibc STATIC IMPORTED GLOBAL)
set_target_properties(picolibc PROPERTIES IMPORTED_LOCATION ${TROMBLE_PICOLIBC})
add_dependencies(picolibc module_picolibc)

# Every allocation of every object goes to the tracked heap, and printing to
# the firmware's console is routed to the runtime's standard output, which
# leads nowhere. Only the heap reaches the firmware's malloc and free, through
# __real_malloc and __real_free.
set(TROMBLE_MODULE_WRAPS malloc free calloc realloc printf)
# The runtime records the tasks the module starts, to stop any left at its end.
list(APPEND TROMBLE_MODULE_WRAPS OSTaskCreate OSTaskDel)
# Each task has its own record of the C++ exceptions it handles
# (runtime/cxa_eh_globals.cpp).
list(APPEND TROMBLE_MODULE_WRAPS __cxa_get_globals __cxa_get_globals_fast)

# The standard C++ library built for picolibc (Debian's
# libstdc++-arm-none-eabi-picolibc), with its language support. Only C++ that
# uses it pulls anything from it: a C module links nothing of it. It calls the
# runtime's streams and heap by their C names.
set(TROMBLE_DEBIAN_LIBSTDCXX ${TROMBLE_PICOLIBC_DIR}/lib/libstdc++.a)
if(NOT EXISTS ${TROMBLE_DEBIAN_LIBSTDCXX})
    message(FATAL_ERROR "${TROMBLE_DEBIAN_LIBSTDCXX} is missing: install "
            "libstdc++-arm-none-eabi-picolibc (./tromble setup)")
endif()
# The module's copy of it, without the members the runtime replaces
# (runtime/libstdc++.replaced: the file under the file streams, which loses
# data as Debian builds it for picolibc; runtime/basic_file.cpp says how).
set(TROMBLE_LIBSTDCXX ${CMAKE_BINARY_DIR}/module/libstdc++.a)
add_custom_command(
    OUTPUT ${TROMBLE_LIBSTDCXX}
    COMMAND ${CMAKE_COMMAND} -E copy ${TROMBLE_DEBIAN_LIBSTDCXX} ${TROMBLE_LIBSTDCXX}
    COMMAND ${CMAKE_COMMAND} -DAR=${CMAKE_AR} -DNM=${CMAKE_NM} -DLIB=${TROMBLE_LIBSTDCXX}
            -DNAMES=${TROMBLE_ROOT}/runtime/libstdc++.replaced
            -P ${TROMBLE_ROOT}/runtime/libc_replace.cmake
    DEPENDS ${TROMBLE_DEBIAN_LIBSTDCXX} ${TROMBLE_ROOT}/runtime/libstdc++.replaced
            ${TROMBLE_ROOT}/runtime/libc_replace.cmake
    COMMENT "libstdc++ without the members the runtime replaces")
add_custom_target(module_libstdcxx ALL DEPENDS ${TROMBLE_LIBSTDCXX})

# The runtime, picolibc, the C++ library and libgcc call one another: one
# group, scanned again. Vandro::runtime is that group with the runtime's
# headers; every library of the console tree links it too (cmake/sdk.cmake),
# so it follows them all.
add_library(vandro_runtime_link INTERFACE)
target_link_libraries(vandro_runtime_link INTERFACE runtime_headers
    -Wl,--start-group "$<TARGET_FILE:runtime>" ${TROMBLE_PICOLIBC} ${TROMBLE_LIBSTDCXX} -lgcc
    -Wl,--end-group)
add_library(Vandro::runtime ALIAS vandro_runtime_link)

# Where vandro_add_module finds the pieces (cache entries, so that the function
# works from any directory, also when this tree is added to another project).
set(VANDRO_MODULE_LINK_SCRIPT ${TROMBLE_MODULE_LINK_SCRIPT} CACHE INTERNAL "")
set(VANDRO_MODULE_NO_UNWIND_SCRIPT ${TROMBLE_ROOT}/runtime/module_no_unwind.ld CACHE INTERNAL "")
set(VANDRO_MODULE_SYMBOLS "$<TARGET_OBJECTS:module_symbols>" CACHE INTERNAL "")
set(VANDRO_MODULE_RUNTIME Vandro::runtime CACHE INTERNAL "")
set(VANDRO_MODULE_CONSOLE_STDIO runtime_console_stdio CACHE INTERNAL "")
set(VANDRO_MODULE_WRAPS ${TROMBLE_MODULE_WRAPS} CACHE INTERNAL "")
set(VANDRO_MODPOST ${TROMBLE_MODPOST} CACHE INTERNAL "")
set(VANDRO_MODINSPECT ${TROMBLE_MODINSPECT} CACHE INTERNAL "")
set(VANDRO_MODULE_DEPENDS host_tools runtime module_picolibc module_libstdcxx CACHE INTERNAL "")
include(${CMAKE_CURRENT_LIST_DIR}/VandroModule.cmake)

# The project's earlier name for the same function.
function(tromble_add_module)
    vandro_add_module(${ARGV})
endfunction()
