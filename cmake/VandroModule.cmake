# Linking console module images: one function for the project's own modules
# and for every project built with the installed SDK.
#
#   vandro_add_module(NAME <name> SOURCES <files...> [LIBRARIES <targets...>]
#                     [CONSOLE_STDIO] [BARE] [OUTPUT_DIR <dir>])
#
# links <name>.app: the import slots and tables, the given sources and
# libraries, and (unless BARE) the runtime, the C and C++ libraries and libgcc with the
# runtime's headers; keeps the link with its debug information as
# <name>.app.debug (the debug twin vandro-sim and gdb read; the console never
# sees it); then strips the image, finishes its ELF header with modpost and
# checks it with modinspect. CONSOLE_STDIO sends the module's
# standard streams and COM0 to the firmware's debug console. NO_EXCEPTIONS
# says that no C++ exception is thrown in the module: the unwind tables of its
# code and of the libraries (SDL carries them, so that a throw may cross it)
# stay out of the image, and with them the unwinder. A BARE module brings its
# own AppMain and DLLMain.
#
# The file that includes this one describes where the pieces are, in cache
# variables so that the function works from any directory of the project:
#   VANDRO_MODULE_LINK_SCRIPT   the module's link script
#   VANDRO_MODULE_NO_UNWIND_SCRIPT  the addition to it that drops unwind tables
#   VANDRO_MODULE_SYMBOLS       the import slots and tables (an object file)
#   VANDRO_MODULE_RUNTIME       the target bringing the runtime's headers and
#                               its link group (Vandro::runtime)
#   VANDRO_MODULE_CONSOLE_STDIO the target of CONSOLE_STDIO (may not exist)
#   VANDRO_MODULE_WRAPS         the symbols the runtime takes over (--wrap)
#   VANDRO_MODPOST, VANDRO_MODINSPECT   the image tools
#   VANDRO_MODULE_DEPENDS       targets to build first (may be empty)

include_guard(GLOBAL)

function(vandro_add_module)
    cmake_parse_arguments(PARSE_ARGV 0 arg "BARE;CONSOLE_STDIO;NO_EXCEPTIONS" "NAME;OUTPUT_DIR"
                          "SOURCES;LIBRARIES")
    if(NOT arg_NAME OR NOT arg_SOURCES)
        message(FATAL_ERROR "vandro_add_module: NAME and SOURCES are required")
    endif()
    foreach(var VANDRO_MODULE_LINK_SCRIPT VANDRO_MODULE_SYMBOLS VANDRO_MODPOST VANDRO_MODINSPECT)
        if(NOT ${var})
            message(FATAL_ERROR "vandro_add_module: ${var} is not set; "
                    "use find_package(VandroSDK) or include the project's cmake/module.cmake")
        endif()
    endforeach()
    set(target ${arg_NAME})
    add_executable(${target} ${arg_SOURCES} ${VANDRO_MODULE_SYMBOLS})
    # Debug information for the twin, so a fault names the module's own
    # source lines; the shipped image is stripped, and -g leaves the code as it is.
    target_compile_options(${target} PRIVATE -g)
    # Sources named relative to the project, as reports and gdb show them
    # ("src/level.c"), whichever folder the project was built in: gdb started
    # in the project's folder finds them. The build folder maps to "." too,
    # as the compilation folder; sources handed to the compiler relative to
    # the build folder (as ccache may) map the same.
    target_compile_options(${target} PRIVATE "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
    file(RELATIVE_PATH build_to_source ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
    string(REGEX REPLACE "/$" "" build_to_source "${build_to_source}")
    if(build_to_source)
        target_compile_options(${target} PRIVATE "-ffile-prefix-map=${build_to_source}/=")
    endif()
    target_compile_options(${target} PRIVATE "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME "${arg_NAME}" SUFFIX ".app"
                          LINK_DEPENDS "${VANDRO_MODULE_LINK_SCRIPT}")
    if(arg_OUTPUT_DIR)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${arg_OUTPUT_DIR}")
    endif()
    target_link_options(${target} PRIVATE -T "${VANDRO_MODULE_LINK_SCRIPT}"
                        "-Wl,-Map=$<TARGET_FILE:${target}>.map")
    # libgcc's assembly objects (_clzsi2.o, the unwinder's pr-support.o) carry
    # no note on the stack, which the linker reads as asking for an executable
    # one, with two lines of warning at every link that the module's author
    # can do nothing about. The console has no such notion, and the image no
    # stack header either way.
    target_link_options(${target} PRIVATE "-Wl,-z,noexecstack")
    if(arg_NO_EXCEPTIONS)
        # -Wl: CMake would fold a second "-T" into the first.
        target_link_options(${target} PRIVATE "-Wl,-T,${VANDRO_MODULE_NO_UNWIND_SCRIPT}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${VANDRO_MODULE_NO_UNWIND_SCRIPT}")
    endif()
    if(arg_BARE)
        target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} gcc)
    else()
        foreach(name ${VANDRO_MODULE_WRAPS})
            target_link_options(${target} PRIVATE "-Wl,--wrap=${name}")
        endforeach()
        if(arg_CONSOLE_STDIO)
            if(TARGET ${VANDRO_MODULE_CONSOLE_STDIO})
                target_link_libraries(${target} PRIVATE ${VANDRO_MODULE_CONSOLE_STDIO})
            else()
                message(WARNING "vandro_add_module(${arg_NAME}): CONSOLE_STDIO is not "
                        "available in this build; the standard streams stay silent")
            endif()
        endif()
        # The runtime's link group comes last: every library that calls into
        # the runtime or the C library carries it too, so it follows them all.
        target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} ${VANDRO_MODULE_RUNTIME})
    endif()
    if(VANDRO_MODULE_DEPENDS)
        add_dependencies(${target} ${VANDRO_MODULE_DEPENDS})
    endif()

    # The debug twin, NAME.app.debug, is copied from the linked image before
    # the strip below. A module that breaks a format rule is deleted, so the
    # next build tries again.
    set(image $<TARGET_FILE:${target}>)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy ${image} ${image}.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-debug ${image}
        COMMAND ${VANDRO_MODPOST} ${image}
        COMMAND sh -c "\"$0\" --quiet \"$1\" || { rm -f \"$1\"; exit 1; }"
                ${VANDRO_MODINSPECT} ${image}
        VERBATIM)
endfunction()
