# Fetches Debian packages into the console tree at configure time and unpacks
# them once. Downloads stay in TROMBLE_THIRD_PARTY_DOWNLOADS and unpacked trees
# in TROMBLE_THIRD_PARTY_SOURCES, each finished tree marked by a stamp file, so
# reconfiguring never downloads or unpacks again.
#
# Requires the source lists and the armel architecture that
# cmake/setup.d/console-sources.sh adds (./tromble setup runs it).

set(TROMBLE_THIRD_PARTY_DOWNLOADS ${CMAKE_BINARY_DIR}/third_party/downloads
    CACHE PATH "Where the console build keeps the Debian packages it fetched")
set(TROMBLE_THIRD_PARTY_SOURCES ${CMAKE_BINARY_DIR}/third_party/sources
    CACHE PATH "Where the console build unpacks the fetched Debian packages")
file(MAKE_DIRECTORY ${TROMBLE_THIRD_PARTY_DOWNLOADS} ${TROMBLE_THIRD_PARTY_SOURCES})

# Debian file names carry the version without its epoch, and a colon as %3a.
function(_tromble_debian_file_version version out)
    string(REGEX REPLACE "^[0-9]+:" "" v "${version}")
    set(${out} "${v}" PARENT_SCOPE)
endfunction()

function(_tromble_run)
    cmake_parse_arguments(R "" "WORKING_DIRECTORY;LOG;WHAT" "COMMAND" ${ARGN})
    execute_process(COMMAND ${R_COMMAND}
                    WORKING_DIRECTORY ${R_WORKING_DIRECTORY}
                    RESULT_VARIABLE rc
                    OUTPUT_FILE ${R_LOG} ERROR_FILE ${R_LOG}.err)
    set(_tromble_run_rc ${rc} PARENT_SCOPE)
endfunction()

# tromble_debian_source(<out-var> PACKAGE <source package> VERSION <version>
#                       [PATCHES <our patch files>...])
# Sets <out-var> to the unpacked source tree, with Debian's own patches applied
# and then ours (-p1, in the order given). When a package's Debian tarball is
# missing from the archive but its original tarball is there, the original
# tarball is unpacked instead. A change to our patches unpacks afresh.
function(tromble_debian_source out)
    cmake_parse_arguments(A "" "PACKAGE;VERSION" "PATCHES" ${ARGN})
    _tromble_debian_file_version("${A_VERSION}" fver)
    set(dl ${TROMBLE_THIRD_PARTY_DOWNLOADS})
    set(tree ${TROMBLE_THIRD_PARTY_SOURCES}/${A_PACKAGE}-${fver})
    set(stamp ${tree}/.tromble-unpacked)
    set(${out} ${tree} PARENT_SCOPE)

    set(stamp_text "${A_PACKAGE} ${A_VERSION}\n")
    foreach(p ${A_PATCHES})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${p})
        file(SHA256 ${p} h)
        get_filename_component(n ${p} NAME)
        string(APPEND stamp_text "${n} ${h}\n")
    endforeach()
    if(EXISTS ${stamp})
        file(READ ${stamp} old)
        if(old STREQUAL stamp_text)
            return()
        endif()
    endif()

    string(REGEX REPLACE "-[^-]+$" "" upstream "${fver}")
    set(dsc ${dl}/${A_PACKAGE}_${fver}.dsc)
    file(GLOB orig ${dl}/${A_PACKAGE}_${upstream}.orig.tar.*)
    list(FILTER orig EXCLUDE REGEX "\\.asc$")
    if(NOT EXISTS ${dsc} OR NOT orig)
        message(STATUS "Fetching the source of ${A_PACKAGE} ${A_VERSION}")
        # A package whose Debian tarball is missing makes apt-get fail after
        # the files it could get; what matters is whether those suffice.
        _tromble_run(COMMAND apt-get source --download-only -qq ${A_PACKAGE}=${A_VERSION}
                     WORKING_DIRECTORY ${dl} LOG ${dl}/${A_PACKAGE}.fetch.log)
        file(GLOB orig ${dl}/${A_PACKAGE}_${upstream}.orig.tar.*)
        list(FILTER orig EXCLUDE REGEX "\\.asc$")
        if(NOT orig)
            message(FATAL_ERROR "Could not fetch the source of ${A_PACKAGE} ${A_VERSION} "
                    "(see ${dl}/${A_PACKAGE}.fetch.log*). Run './tromble setup' first; "
                    "it adds the source lists.")
        endif()
    endif()

    file(REMOVE_RECURSE ${tree})
    file(GLOB debian_tar ${dl}/${A_PACKAGE}_${fver}.debian.tar.*)
    if(EXISTS ${dsc} AND debian_tar)
        message(STATUS "Unpacking ${A_PACKAGE} ${A_VERSION} with Debian's patches")
        _tromble_run(COMMAND dpkg-source -x ${dsc} ${tree}
                     WORKING_DIRECTORY ${dl} LOG ${dl}/${A_PACKAGE}.unpack.log)
        if(NOT _tromble_run_rc EQUAL 0)
            message(FATAL_ERROR "dpkg-source could not unpack ${dsc} "
                    "(see ${dl}/${A_PACKAGE}.unpack.log*)")
        endif()
    else()
        list(GET orig 0 tarball)
        message(STATUS "Unpacking ${A_PACKAGE} ${A_VERSION} from its original tarball "
                "(the Debian tarball is not served)")
        set(tmp ${tree}.tmp)
        file(REMOVE_RECURSE ${tmp})
        file(MAKE_DIRECTORY ${tmp})
        file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${tmp})
        file(GLOB top LIST_DIRECTORIES true ${tmp}/*)
        list(LENGTH top n)
        if(n EQUAL 1 AND IS_DIRECTORY ${top})
            file(RENAME ${top} ${tree})
            file(REMOVE_RECURSE ${tmp})
        else()
            file(RENAME ${tmp} ${tree})
        endif()
    endif()
    foreach(p ${A_PATCHES})
        get_filename_component(n ${p} NAME)
        message(STATUS "Applying ${n} to ${A_PACKAGE}")
        _tromble_run(COMMAND patch -p1 --batch --forward -i ${p}
                     WORKING_DIRECTORY ${tree} LOG ${dl}/${A_PACKAGE}.${n}.log)
        if(NOT _tromble_run_rc EQUAL 0)
            message(FATAL_ERROR "${n} does not apply to ${A_PACKAGE} ${A_VERSION} "
                    "(see ${dl}/${A_PACKAGE}.${n}.log)")
        endif()
    endforeach()
    file(WRITE ${stamp} "${stamp_text}")
endfunction()

# tromble_debian_armel(<out-var> PACKAGE <binary package> VERSION <version>)
# Sets <out-var> to the folder into which the package's armel build is unpacked.
function(tromble_debian_armel out)
    cmake_parse_arguments(A "" "PACKAGE;VERSION" "" ${ARGN})
    _tromble_debian_file_version("${A_VERSION}" fver)
    set(dl ${TROMBLE_THIRD_PARTY_DOWNLOADS})
    set(tree ${TROMBLE_THIRD_PARTY_SOURCES}/${A_PACKAGE}-${fver}-armel)
    set(stamp ${tree}/.tromble-unpacked)
    set(${out} ${tree} PARENT_SCOPE)
    if(EXISTS ${stamp})
        return()
    endif()

    set(deb ${dl}/${A_PACKAGE}_${fver}_armel.deb)
    if(NOT EXISTS ${deb})
        message(STATUS "Fetching the armel build of ${A_PACKAGE} ${A_VERSION}")
        _tromble_run(COMMAND apt-get download -qq ${A_PACKAGE}:armel=${A_VERSION}
                     WORKING_DIRECTORY ${dl} LOG ${dl}/${A_PACKAGE}.fetch.log)
        if(NOT EXISTS ${deb})
            message(FATAL_ERROR "Could not fetch ${A_PACKAGE}:armel ${A_VERSION} "
                    "(see ${dl}/${A_PACKAGE}.fetch.log*). Run './tromble setup' first; "
                    "it adds the armel architecture.")
        endif()
    endif()

    file(REMOVE_RECURSE ${tree})
    _tromble_run(COMMAND dpkg-deb -x ${deb} ${tree}
                 WORKING_DIRECTORY ${dl} LOG ${dl}/${A_PACKAGE}.unpack.log)
    if(NOT _tromble_run_rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
    endif()
    file(WRITE ${stamp} "${A_PACKAGE} ${A_VERSION}\n")
endfunction()
