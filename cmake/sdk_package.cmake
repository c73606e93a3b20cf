# The SDK's packages (host tree, after the sdk target): `./tromble package`
# builds the sdk_package target, which writes into build/package
#   vandro-sdk-VERSION-Linux-ARCH.tar.gz   the relocatable SDK folder
#   vandro-sdk_VERSION-1_ARCH.deb          the SDK in /usr/lib/vandro-sdk, with
#                                          vandro-sim and vandro-new in /usr/bin
# through CPack (cmake/sdk_package_make.cmake does the work; the tests run it
# too, into a folder of their own).

set(VANDRO_SDK_VERSION 1.0.0 CACHE INTERNAL "The SDK's version, as its packages carry it")
get_filename_component(VANDRO_SDK_PACKAGE_DIR ${CMAKE_BINARY_DIR}/../package ABSOLUTE)

# What the Debian package needs besides the shared libraries of its programs
# (dpkg-shlibdeps adds those): the cross compiler (with binutils and libgcc),
# CMake and make to build a project as vandro-new writes it. The C library
# and every console library are in the SDK itself.
set(VANDRO_SDK_DEB_DEPENDS "gcc-arm-none-eabi, cmake (>= 3.25), make")
set(VANDRO_SDK_DEB_RECOMMENDS "gdb-multiarch, ninja-build")

configure_file(${CMAKE_CURRENT_LIST_DIR}/sdk/CPackSdkConfig.cmake.in
               ${CMAKE_BINARY_DIR}/CPackSdkConfig.cmake @ONLY)
# The script's options but OUT, for the tests' fixture.
set(VANDRO_SDK_PACKAGE_OPTIONS
    -DSDK_DIR=${VANDRO_SDK_DIR} -DCONFIG=${CMAKE_BINARY_DIR}/CPackSdkConfig.cmake
    -DCPACK=${CMAKE_CPACK_COMMAND}
    CACHE INTERNAL "sdk_package_make.cmake's options but -DOUT")
set(VANDRO_SDK_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/sdk_package_make.cmake CACHE INTERNAL "")

add_custom_target(sdk_package
    COMMAND ${CMAKE_COMMAND} ${VANDRO_SDK_PACKAGE_OPTIONS} -DOUT=${VANDRO_SDK_PACKAGE_DIR}
            -P ${VANDRO_SDK_PACKAGE_SCRIPT}
    DEPENDS sdk
    COMMENT "Packaging the SDK into ${VANDRO_SDK_PACKAGE_DIR}"
    VERBATIM)
