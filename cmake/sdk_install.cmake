# cmake -DCONSOLE_DIR=<console tree> -DSDK_DIR=<dir> -DSIM=<vandro-sim> -DNEW=<vandro-new>
#       [-DSIM_LIBRARIES=<shared libraries of vandro-sim's own>] -P sdk_install.cmake
# Installs the built console tree into SDK_DIR and puts vandro-sim and
# vandro-new beside modinspect; vandro-sim's own libraries go to lib/host,
# where the copy looks for them instead of in the build tree. Quiet unless
# it fails.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${CONSOLE_DIR} --prefix ${SDK_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Installing the console tree into ${SDK_DIR} failed:\n${out}${err}\n"
            "(is the console tree built?)")
endif()
file(MAKE_DIRECTORY ${SDK_DIR}/bin)
foreach(program ${SIM} ${NEW})
    execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${program} ${SDK_DIR}/bin/
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Could not copy ${program} into ${SDK_DIR}/bin")
    endif()
endforeach()

if(SIM_LIBRARIES)
    file(MAKE_DIRECTORY ${SDK_DIR}/lib/host)
    foreach(library ${SIM_LIBRARIES})
        execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${library} ${SDK_DIR}/lib/host/
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "Could not copy ${library} into ${SDK_DIR}/lib/host")
        endif()
    endforeach()
endif()
# The build's run path names this tree; the SDK's copy looks in the SDK.
if(SIM_LIBRARIES)
    file(RPATH_SET FILE ${SDK_DIR}/bin/vandro-sim NEW_RPATH "$ORIGIN/../lib/host")
else()
    file(RPATH_REMOVE FILE ${SDK_DIR}/bin/vandro-sim)
endif()
# The simulator's reference beside the guide (which links to it by this name).
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different
                        ${CMAKE_CURRENT_LIST_DIR}/../simulator/README.md
                        ${SDK_DIR}/share/doc/vandro-sdk/vandro-sim.md
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not copy the simulator's README into ${SDK_DIR}/share/doc/vandro-sdk")
endif()
