# Host build settings: warnings, sanitizers for tests, where the console tree is.

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

add_compile_options(-Wall -Wextra)

# Targets compile in batches of files (unity builds): the standard library's,
# gtest's and Dynarmic's headers, and the templates they instantiate, are
# compiled once a batch rather than once a file. A clean host tree takes a
# third less time. -DCMAKE_UNITY_BUILD=OFF compiles file by file, which every
# file must still allow: a file includes what it uses, and names its
# file-local helpers apart from those of the files beside it.
if(NOT DEFINED CMAKE_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
endif()
if(CMAKE_UNITY_BUILD)
    # A batch includes its files, so GCC takes each for a header, where a
    # class deriving from one in an anonymous namespace (a test's fixture)
    # deserves the warning; in a file of its own it does not.
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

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

# The files of test cases (`*_test.cpp`) of every target below `dir` compile
# at -O0. Under the sanitizers, -O1 doubles their compile time (they are
# mostly gtest's instrumented assertions) and buys nothing: a case's own code
# runs once. Their fixtures, fakes and the code under test keep -O1, and
# every file keeps its sanitizers. The cases of a target move to an object
# library of their own (`<target>_cases`) with the target's flags, include
# folders, definitions and libraries: a file with flags of its own would be
# left out of the unity build, and compiled apart its headers and the
# templates they instantiate cost more than its cases. Called at the end of a
# harness folder's CMakeLists.txt, once its targets exist.
function(tromble_unoptimised_cases dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(cases "")
        set(rest "")
        foreach(source ${sources})
            if(source MATCHES "_test\\.cpp$")
                get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
                # A file's own properties belong to its folder's targets:
                # the object library, made here, would not see them.
                foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES OBJECT_DEPENDS)
                    get_source_file_property(value ${path} DIRECTORY ${source_dir} ${property})
                    if(value)
                        message(FATAL_ERROR "${path} has ${property} of its own: give it to the target")
                    endif()
                endforeach()
                list(APPEND cases ${path})
            else()
                list(APPEND rest ${source})
            endif()
        endforeach()
        if(NOT cases)
            continue()
        endif()
        # Created in this folder, where a folder's imported libraries are not
        # seen: the target's whole flags, include folders and definitions,
        # its libraries' included, come through generator expressions.
        set(lib ${target}_cases)
        add_library(${lib} OBJECT ${cases})
        foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
            set_property(TARGET ${lib} PROPERTY ${property} "$<TARGET_PROPERTY:${target},${property}>")
        endforeach()
        set_property(TARGET ${lib} APPEND PROPERTY COMPILE_OPTIONS -O0)
        # What the target's files wait for (generated headers) they wait for too.
        get_target_property(dependencies ${target} MANUALLY_ADDED_DEPENDENCIES)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        foreach(dependency ${dependencies} ${libraries})
            if(TARGET ${dependency})
                get_target_property(imported ${dependency} IMPORTED)
                if(NOT imported)
                    add_dependencies(${lib} ${dependency})
                endif()
            endif()
        endforeach()
        set_property(TARGET ${target} PROPERTY SOURCES ${rest} $<TARGET_OBJECTS:${lib}>)
    endforeach()
    get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(folder ${folders})
        tromble_unoptimised_cases(${folder})
    endforeach()
endfunction()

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
