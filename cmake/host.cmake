# Host build settings: warnings, sanitizers for tests, where the console tree is.

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

add_compile_options(-Wall -Wextra)

# The console tree's output folder, for host tests that run console modules.
set(TROMBLE_CONSOLE_DIR "" CACHE PATH "Build tree of the console target")

option(TROMBLE_SANITIZE "Build unit tests with ASan and UBSan" ON)

# Compiles and links a target under AddressSanitizer and UndefinedBehaviorSanitizer.
function(tromble_sanitize target)
    if(TROMBLE_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                               -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# Test and benchmark programs are built to build quickly: -O1, which is also
# what ASan advises, and line tables only, which is all a failure's
# backtrace needs. This halves the compile time of those folders, most of
# the host tree. The simulator and tools keep the build type's flags: the
# benchmarks measure them, in processes of their own.
macro(tromble_harness_folder)
    add_compile_options(-O1 -g1)
endmacro()

# Sets `out` to the Debian source tree the console tree unpacked whose folder
# matches `pattern` ("libsdl1.2-*"): the sources, not an armel build beside
# them; empty when there is none.
function(tromble_console_source out pattern)
    file(GLOB candidates CONFIGURE_DEPENDS LIST_DIRECTORIES true
         ${TROMBLE_CONSOLE_DIR}/third_party/sources/${pattern})
    set(tree "")
    foreach(candidate ${candidates})
        if(IS_DIRECTORY ${candidate} AND NOT candidate MATCHES "-armel$")
            set(tree ${candidate})
        endif()
    endforeach()
    set(${out} ${tree} PARENT_SCOPE)
endfunction()
