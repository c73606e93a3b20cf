# The host tree's sdk target: installs the console tree into TROMBLE_SDK_DIR
# (build/sdk beside the two trees) and adds vandro-sim, so the SDK is always
# the current build of both. The tests build programs through it.

set(TROMBLE_SDK_DIR "" CACHE PATH "Where the host tree installs the SDK (default: build/sdk)")
if(NOT TROMBLE_CONSOLE_DIR OR NOT TARGET vandro-sim)
    return()
endif()
if(TROMBLE_SDK_DIR)
    set(sdk_dir ${TROMBLE_SDK_DIR})
else()
    get_filename_component(sdk_dir ${CMAKE_BINARY_DIR}/../sdk ABSOLUTE)
endif()
set(VANDRO_SDK_DIR ${sdk_dir} CACHE INTERNAL "The SDK this tree installs")

add_custom_target(sdk ALL
    COMMAND ${CMAKE_COMMAND} -DCONSOLE_DIR=${TROMBLE_CONSOLE_DIR} -DSDK_DIR=${sdk_dir}
            -DSIM=$<TARGET_FILE:vandro-sim> -P ${CMAKE_CURRENT_LIST_DIR}/sdk_install.cmake
    DEPENDS vandro-sim
    COMMENT "Installing the SDK into ${sdk_dir}"
    VERBATIM)
