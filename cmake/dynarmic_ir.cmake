# Dynarmic's IR headers: the JIT's translation hook hands its callee an IR
# emitter, through which the simulator adds block counts (--coverage). The
# headers include mcl, a small library Debian builds into Dynarmic but does
# not install, and fmt. mcl's headers come from the Debian source of the
# Dynarmic installed, fetched at configure time once, the headers alone kept
# in the build tree. Without them (no source lists, no network) the
# simulator builds without block counts, and --coverage says so.
#
# vandro_dynarmic_ir_headers(<out-var>): the folder to add to the include
# path, or empty.
function(vandro_dynarmic_ir_headers out)
    set(${out} "" PARENT_SCOPE)
    find_path(VANDRO_FMT_INCLUDE_DIR fmt/format.h)
    execute_process(COMMAND dpkg-query -W -f=\${Version} libdynarmic-dev
                    OUTPUT_VARIABLE version RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0 OR NOT version OR NOT VANDRO_FMT_INCLUDE_DIR)
        message(STATUS "Dynarmic's IR headers need libdynarmic-dev and libfmt-dev: "
                "vandro-sim is built without block counts (no --coverage)")
        return()
    endif()
    string(REGEX REPLACE "^[0-9]+:" "" file_version "${version}")
    string(REGEX REPLACE "-[^-]+$" "" upstream "${file_version}")
    set(dir ${CMAKE_BINARY_DIR}/third_party/dynarmic-${file_version})
    set(include ${dir}/include)
    if(NOT EXISTS ${include}/mcl/stdint.hpp)
        file(MAKE_DIRECTORY ${dir})
        file(GLOB tarball ${dir}/dynarmic_${upstream}.orig.tar.*)
        if(NOT tarball)
            message(STATUS "Fetching the source of dynarmic ${version} for mcl's headers")
            execute_process(COMMAND apt-get source --download-only -qq dynarmic=${version}
                            WORKING_DIRECTORY ${dir}
                            OUTPUT_FILE ${dir}/fetch.log ERROR_FILE ${dir}/fetch.log.err)
            file(GLOB tarball ${dir}/dynarmic_${upstream}.orig.tar.*)
        endif()
        list(FILTER tarball EXCLUDE REGEX "\\.asc$")
        if(NOT tarball)
            message(STATUS "Could not fetch the source of dynarmic ${version} (see "
                    "${dir}/fetch.log*): vandro-sim is built without block counts "
                    "(no --coverage)")
            return()
        endif()
        list(GET tarball 0 tarball)
        file(REMOVE_RECURSE ${dir}/unpacked)
        file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${dir}/unpacked
             PATTERNS "*/externals/mcl/include/*")
        file(GLOB found LIST_DIRECTORIES true ${dir}/unpacked/*/externals/mcl/include)
        if(NOT found)
            message(STATUS "No mcl headers in ${tarball}: vandro-sim is built without "
                    "block counts (no --coverage)")
            return()
        endif()
        file(RENAME ${found} ${include})
        file(REMOVE_RECURSE ${dir}/unpacked)
    endif()
    set(${out} ${include} ${VANDRO_FMT_INCLUDE_DIR} PARENT_SCOPE)
endfunction()
