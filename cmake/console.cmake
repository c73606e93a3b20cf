# Console build settings, included by the top-level list in the console tree.

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()

include(module)

# Every object carries debug information. It never reaches the shipped image:
# the module function keeps it in the module's debug twin, NAME.app.debug,
# and strips the image (compiling with -g does not change the code).
add_compile_options(-g)
# Reports, gdb and the SDK's debug information name sources relative to the
# project ("runtime/malloc.cpp") and the Debian packages by their folder
# ("libsdl1.2-1.2.15/src/..."), never by the folders of the machine that
# built them. A compiler launcher may hand the compiler the sources relative
# to the build folder ("../../runtime/malloc.cpp", as ccache does with a base
# folder): those are mapped the same. The last matching map wins: the most
# specific come last, and the build folder maps to "." so that the
# compilation folder is the project.
file(RELATIVE_PATH tromble_build_to_root ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" tromble_build_to_root "${tromble_build_to_root}")
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/="
                    "-ffile-prefix-map=${tromble_build_to_root}/="
                    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=."
                    "-ffile-prefix-map=${CMAKE_BINARY_DIR}/third_party/sources/="
                    "-ffile-prefix-map=third_party/sources/=")
