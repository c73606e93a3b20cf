# cmake -DSDK_DIR=<installed SDK> -DCONFIG=<CPackSdkConfig.cmake> -DCPACK=<cpack>
#       -DOUT=<folder> -P sdk_package_make.cmake
# Stages the SDK for each package (host programs stripped of their debug
# information; for the Debian package /usr/lib/vandro-sdk, the programs'
# links in /usr/bin and the documentation's in /usr/share/doc) and writes the
# packages into OUT with cpack. Prints the packages' names and sizes.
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

execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUT} -D STAGE=${stage}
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
