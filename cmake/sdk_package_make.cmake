# cmake -DSDK_DIR=<installed SDK> -DCONFIG=<CPackSdkConfig.cmake> -DCPACK=<cpack>
#       -DOUT=<folder> -P sdk_package_make.cmake
# Stages the SDK for each package (host programs stripped of their debug
# information; for the Debian package /usr/lib/vandro-sdk, the programs'
# links in /usr/bin and the documentation's in /usr/share/doc) and writes the
# packages into OUT with cpack. Prints the packages' names and sizes.
cmake_minimum_required(VERSION 3.25)
foreach(var SDK_DIR CONFIG CPACK OUT)
    if(NOT ${var})
        message(FATAL_ERROR "sdk_package_make.cmake: ${var} is not given")
    endif()
endforeach()
if(NOT EXISTS ${SDK_DIR}/bin/vandro-sim OR NOT EXISTS ${SDK_DIR}/bin/vandro-new)
    message(FATAL_ERROR "No SDK in ${SDK_DIR}: build the host tree's sdk target first")
endif()

set(stage ${OUT}/stage)
file(GLOB old ${OUT}/vandro-sdk[-_]*)
file(REMOVE_RECURSE ${stage} ${old})
file(MAKE_DIRECTORY ${stage}/sdk ${stage}/deb/usr/lib ${stage}/deb/usr/bin
     ${stage}/deb/usr/share/doc)
file(COPY ${SDK_DIR}/ DESTINATION ${stage}/sdk USE_SOURCE_PERMISSIONS)

# The host programs carry their own debug information, of use to no module
# developer (a module's own is in its debug twin): a third of the SDK.
find_program(STRIP strip REQUIRED)
file(GLOB programs ${stage}/sdk/bin/*)
foreach(program ${programs})
    execute_process(COMMAND ${STRIP} --strip-debug ${program} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Could not strip ${program}")
    endif()
endforeach()

file(COPY ${stage}/sdk/ DESTINATION ${stage}/deb/usr/lib/vandro-sdk USE_SOURCE_PERMISSIONS)
foreach(program vandro-sim vandro-new modinspect)
    file(CREATE_LINK ../lib/vandro-sdk/bin/${program} ${stage}/deb/usr/bin/${program} SYMBOLIC)
endforeach()
file(CREATE_LINK ../../lib/vandro-sdk/share/doc/vandro-sdk ${stage}/deb/usr/share/doc/vandro-sdk
     SYMBOLIC)

# The Debian packages the host programs' shared libraries come from, for the
# Debian package's Depends: dpkg-shlibdeps over the dynamically linked ELF
# files, found with one run of `file` (CPack's own search runs it once for
# each of the SDK's files, 25 s of the 34 s this script took).
file(GLOB_RECURSE staged LIST_DIRECTORIES false ${stage}/deb/*)
execute_process(COMMAND file -N ${staged} OUTPUT_VARIABLE kinds RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not run file on the staged SDK")
endif()
string(REGEX MATCHALL "[^\n]+: ELF[^\n]*dynamically linked" elf_lines "${kinds}")
set(linked "")
foreach(line ${elf_lines})
    string(REGEX REPLACE ": ELF.*" "" path "${line}")
    list(APPEND linked ${path})
endforeach()
if(NOT linked)
    message(FATAL_ERROR "No host program found in the staged SDK")
endif()
# dpkg-shlibdeps wants a source package's control file, and DEBIAN to find
# the package's root ($ORIGIN of a program's run path).
file(MAKE_DIRECTORY ${stage}/deb/debian ${stage}/deb/DEBIAN)
file(WRITE ${stage}/deb/debian/control "")
execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${linked}
                WORKING_DIRECTORY ${stage}/deb RESULT_VARIABLE status
                OUTPUT_VARIABLE shlibs ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE ${stage}/deb/debian ${stage}/deb/DEBIAN)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-shlibdeps failed:\n${err}")
endif()
string(REGEX REPLACE "^.*Depends=" "" shlibs "${shlibs}")

execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUT} -D STAGE=${stage}
                -D "SHLIBS_DEPENDS=${shlibs}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${out}${err}")
endif()
file(REMOVE_RECURSE ${stage} ${OUT}/_CPack_Packages)

file(GLOB packages ${OUT}/*.deb ${OUT}/*.tar.gz)
foreach(package ${packages})
    file(SIZE ${package} bytes)
    math(EXPR kib "${bytes} / 1024")
    message(STATUS "${package}: ${kib} KiB")
endforeach()
