# One ctest test for each suite of a GoogleTest program rather than one for
# each case. A case in a process of its own pays the program's start-up
# (sanitizer run-time, shared libraries, leak check at exit: about 0.1 s of
# CPU) for work that mostly takes a millisecond; several hundred such
# processes were most of the test suite's time. `ctest -R` still selects
# suites, and a suite's output names each case and what failed in it.
#
# Included after include(GoogleTest), this replaces gtest_discover_tests for
# the folders below. Keywords kept: TEST_PREFIX, PROPERTIES (set on each
# suite's test), DISCOVERY_TIMEOUT, WORKING_DIRECTORY, EXTRA_ARGS. One more,
# APART: instantiation names (INSTANTIATE_TEST_SUITE_P's first argument)
# whose cases are long runs of their own, each then a test, which ctest
# runs beside the others.

if(CMAKE_SCRIPT_MODE_FILE)
    # Run after the program is built: lists its suites, writes their tests.
    if(NOT timeout)
        set(timeout 60)
    endif()
    execute_process(COMMAND "${program}" --gtest_list_tests
                    WORKING_DIRECTORY "${workdir}"
                    OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT ${timeout})
    if(NOT status EQUAL 0)
        file(REMOVE "${out}")
        message(FATAL_ERROR "cannot list the tests of ${program}: ${status}\n${listing}")
    endif()
    set(props "")
    foreach(item IN LISTS properties)
        string(APPEND props " [==[${item}]==]")
    endforeach()
    set(args "")
    foreach(item IN LISTS extra)
        string(APPEND args " [==[${item}]==]")
    endforeach()
    string(REPLACE "\n" ";" lines "${listing}")
    set(content "")
    set(suite "")
    set(suiteApart OFF)
    foreach(line IN LISTS lines)
        # Suites start in the first column and end with a dot (a typed one
        # adds a comment); cases are indented.
        set(filter "")
        if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
            set(suite "${CMAKE_MATCH_1}")
            set(suiteApart OFF)
            if(suite MATCHES "^([^/]+)/")
                list(FIND apart "${CMAKE_MATCH_1}" at)
                if(at GREATER -1)
                    set(suiteApart ON)
                endif()
            endif()
            if(NOT suiteApart)
                set(filter "${suite}.*")
                set(name "${prefix}${suite}")
            endif()
        elseif(suiteApart AND line MATCHES "^  ([^ #]+)")
            set(filter "${suite}.${CMAKE_MATCH_1}")
            set(name "${prefix}${filter}")
        endif()
        if(filter)
            string(APPEND content
                   "add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==]${args})\n"
                   "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]${props})\n")
        endif()
    endforeach()
    file(WRITE "${out}" "${content}")
    return()
endif()

set(TROMBLE_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE} CACHE INTERNAL "")

function(gtest_discover_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;DISCOVERY_TIMEOUT;WORKING_DIRECTORY"
                          "PROPERTIES;EXTRA_ARGS;APART")
    if(NOT arg_WORKING_DIRECTORY)
        set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
                "-Dprogram=$<TARGET_FILE:${target}>" "-Dout=${out}"
                "-Dprefix=${arg_TEST_PREFIX}" "-Dtimeout=${arg_DISCOVERY_TIMEOUT}"
                "-Dworkdir=${arg_WORKING_DIRECTORY}" "-Dproperties=${arg_PROPERTIES}"
                "-Dextra=${arg_EXTRA_ARGS}" "-Dapart=${arg_APART}"
                -P ${TROMBLE_GTEST_SUITES_SCRIPT}
        BYPRODUCTS ${out}
        VERBATIM)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${out})
endfunction()
