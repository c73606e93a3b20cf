# cmake -DCONSOLE_DIR=<console tree> -DSDK_DIR=<dir> -DSIM=<vandro-sim> -P sdk_install.cmake
# Installs the built console tree into SDK_DIR and puts vandro-sim beside
# modinspect. Quiet unless it fails.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${CONSOLE_DIR} --prefix ${SDK_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Installing the console tree into ${SDK_DIR} failed:\n${out}${err}\n"
            "(is the console tree built?)")
endif()
file(MAKE_DIRECTORY ${SDK_DIR}/bin)
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SIM} ${SDK_DIR}/bin/vandro-sim
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not copy ${SIM} into ${SDK_DIR}/bin")
endif()
# The simulator's reference beside the guide (which links to it by this name).
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different
                        ${CMAKE_CURRENT_LIST_DIR}/../simulator/README.md
                        ${SDK_DIR}/share/doc/vandro-sdk/vandro-sim.md
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not copy the simulator's README into ${SDK_DIR}/share/doc/vandro-sdk")
endif()
