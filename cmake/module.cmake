# Linking module images (console tree).
#
#   tromble_add_module(NAME <name> SOURCES <files...> [LIBRARIES <targets...>]
#                      [BARE] [OUTPUT_DIR <dir>])
#
# links <name>.app: the import slots and tables generated from
# runtime/services.list, the given sources and libraries, and (unless BARE) the
# runtime, picolibc and libgcc; keeps the link with its debug information as
# <name>.app.debug; then strips the image, finishes its ELF header, checks it
# with modinspect and prints its raw and in-memory sizes. A BARE module brings
# its own AppMain and DLLMain.

include_guard(GLOBAL)
include(ExternalProject)

set(TROMBLE_MODULE_LINK_SCRIPT ${TROMBLE_ROOT}/runtime/module.ld)

# The host tools that finish and check images, built with the host compiler in
# a tree of their own, so the console tree never waits for the host tree.
find_program(TROMBLE_HOST_CXX NAMES c++ g++ REQUIRED)
set(TROMBLE_HOST_TOOLS ${CMAKE_BINARY_DIR}/host-tools)
ExternalProject_Add(host_tools
    SOURCE_DIR ${TROMBLE_ROOT}/tools
    BINARY_DIR ${TROMBLE_HOST_TOOLS}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${TROMBLE_HOST_CXX}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${TROMBLE_HOST_TOOLS}/modimage/modinspect
                     ${TROMBLE_HOST_TOOLS}/modimage/modpost)
set(TROMBLE_MODINSPECT ${TROMBLE_HOST_TOOLS}/modimage/modinspect)
set(TROMBLE_MODPOST ${TROMBLE_HOST_TOOLS}/modimage/modpost)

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
# defines (runtime/libc.names), so picolibc keeps calling its own.
set(TROMBLE_PICOLIBC ${CMAKE_BINARY_DIR}/module/libc.a)
set(picolibc_renames ${CMAKE_BINARY_DIR}/module/libc.renames)
add_custom_command(
    OUTPUT ${TROMBLE_PICOLIBC}
    COMMAND ${CMAKE_COMMAND} -DNAMES=${TROMBLE_ROOT}/runtime/libc.names -DOUT=${picolibc_renames}
            -P ${TROMBLE_ROOT}/runtime/libc_renames.cmake
    COMMAND ${CMAKE_OBJCOPY} --redefine-syms=${picolibc_renames}
            ${TROMBLE_PICOLIBC_DIR}/lib/libc.a ${TROMBLE_PICOLIBC}
    DEPENDS ${TROMBLE_ROOT}/runtime/libc.names ${TROMBLE_ROOT}/runtime/libc_renames.cmake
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

# The runtime, picolibc and libgcc call one another: one group, scanned again.
set(CMAKE_LINK_GROUP_USING_RESCAN "LINKER:--start-group" "LINKER:--end-group")
set(CMAKE_LINK_GROUP_USING_RESCAN_SUPPORTED TRUE)

function(tromble_add_module)
    cmake_parse_arguments(PARSE_ARGV 0 arg "BARE" "NAME;OUTPUT_DIR" "SOURCES;LIBRARIES")
    if(NOT arg_NAME OR NOT arg_SOURCES)
        message(FATAL_ERROR "tromble_add_module: NAME and SOURCES are required")
    endif()
    set(target ${arg_NAME})
    add_executable(${target} ${arg_SOURCES} $<TARGET_OBJECTS:module_symbols>)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_NAME} SUFFIX ".app"
                          LINK_DEPENDS ${TROMBLE_MODULE_LINK_SCRIPT})
    if(arg_OUTPUT_DIR)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${arg_OUTPUT_DIR})
    endif()
    target_link_options(${target} PRIVATE -T ${TROMBLE_MODULE_LINK_SCRIPT}
                        -Wl,-Map=$<TARGET_FILE:${target}>.map)
    if(arg_BARE)
        target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} gcc)
    else()
        foreach(name ${TROMBLE_MODULE_WRAPS})
            target_link_options(${target} PRIVATE -Wl,--wrap=${name})
        endforeach()
        target_link_libraries(${target} PRIVATE ${arg_LIBRARIES}
                              "$<LINK_GROUP:RESCAN,runtime,picolibc,gcc>")
    endif()
    add_dependencies(${target} host_tools)
    # A module that breaks a format rule is deleted, so the next build tries again.
    set(image $<TARGET_FILE:${target}>)
    # The debug twin, NAME.app.debug, is the same link with its debug
    # information: vandro-sim and gdb read it, the console never sees it.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy ${image} ${image}.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-debug ${image}
        COMMAND ${TROMBLE_MODPOST} ${image}
        COMMAND sh -c "\"$0\" --quiet \"$1\" || { rm -f \"$1\"; exit 1; }"
                ${TROMBLE_MODINSPECT} ${image}
        VERBATIM)
endfunction()
