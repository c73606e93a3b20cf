# Per package format (CPack includes this once for each): the tarball is the
# relocatable SDK folder itself, the Debian package the tree staged for /.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALLED_DIRECTORIES "${STAGE}/deb;.")
    # The shared libraries' packages, as sdk_package_make.cmake found them.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${SHLIBS_DEPENDS}")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/")
else()
    execute_process(COMMAND uname -m OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(CPACK_PACKAGE_FILE_NAME "vandro-sdk-${CPACK_PACKAGE_VERSION}-Linux-${machine}")
    set(CPACK_INSTALLED_DIRECTORIES "${STAGE}/sdk;.")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()
