# The host tree's sdk target: installs the console tree into TROMBLE_SDK_DIR
# (build/sdk beside the two trees) and adds vandro-sim, so the SDK is always
# the current build of both. The tests build programs through it.

set(TROMBLE_SDK_DIR "" CACHE PATH "Where the host tree installs the SDK (default: build/sdk)")
if(NOT TROMBLE_CONSOLE_DIR OR NOT TARGET vandro-sim OR NOT TARGET vandro-new)
    return()
endif()
if(TROMBLE_SDK_DIR)
    set(sdk_dir ${TROMBLE_SDK_DIR})
else()
    get_filename_component(sdk_dir ${CMAKE_BINARY_DIR}/../sdk ABSOLUTE)
endif()
set(VANDRO_SDK_DIR ${sdk_dir} CACHE INTERNAL "The SDK this tree installs")

# vandro-sim's own stand-in for a library of Dynarmic's goes with it, found
# beside the SDK's bin/ rather than in this tree.
set(sim_libraries "")
if(TARGET vandro_disassembler_stub)
    set(sim_libraries $<TARGET_FILE:vandro_disassembler_stub>)
endif()
add_custom_target(sdk ALL
    COMMAND ${CMAKE_COMMAND} -DCONSOLE_DIR=${TROMBLE_CONSOLE_DIR} -DSDK_DIR=${sdk_dir}
            -DSIM=$<TARGET_FILE:vandro-sim> -DNEW=$<TARGET_FILE:vandro-new>
            "-DSIM_LIBRARIES=${sim_libraries}"
            -P ${CMAKE_CURRENT_LIST_DIR}/sdk_install.cmake
    DEPENDS vandro-sim vandro-new
    COMMENT "Installing the SDK into ${sdk_dir}"
    VERBATIM)

# ./tromble package: the SDK as a tarball and a Debian package.
include(sdk_package)
