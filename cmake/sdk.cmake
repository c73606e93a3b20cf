# The SDK (console tree, included after every part): the Vandro:: names of the
# libraries, and the install rules that make a relocatable kit of this tree's
# own build:
#   cmake/    toolchain, VandroSDKConfig.cmake, VandroModule.cmake
#   include/  runtime headers, picolibc's headers (include/picolibc), the
#             libraries' public headers in Debian's layout (SDL/, ogg/, ...)
#   lib/      runtime, picolibc as the runtime renames it, the libraries;
#             lib/vandro/ the link script and the import tables
#   bin/      modpost, modinspect (vandro-sim is added by the host tree)
#   share/doc/vandro-sdk/   the guide
# `cmake --install build/console --prefix DIR` writes it; the host tree's sdk
# target does that into build/sdk and adds vandro-sim.

# name in the SDK : target in this tree
set(vandro_sdk_libraries
    z:zlib png:png jpeg:jpeg ogg:ogg vorbisidec:tremor mikmod:mikmod freetype:freetype
    control:vandro_control SDL:SDL SDL_mixer:SDL_mixer compat:tromble_compat
    SDL_image:SDL_image SDL_ttf:SDL_ttf console_stdio:runtime_console_stdio)

set(vandro_sdk_archives "")
set(VANDRO_SDK_LIBRARY_LINK_OPTIONS "")
foreach(pair ${vandro_sdk_libraries})
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 name)
    list(GET pair 1 target)
    if(NOT TARGET ${target})
        continue()
    endif()
    # Each library calls into the runtime and the C library, whose group must
    # follow it on the link line.
    target_link_libraries(${target} INTERFACE vandro_runtime_link)
    if(NOT TARGET Vandro::${name})
        add_library(Vandro::${name} ALIAS ${target})
    endif()
    list(APPEND vandro_sdk_archives $<TARGET_FILE:${target}>)
    # Link options a library asks of the module (wraps, symbols to pull in)
    # go into the SDK's settings, for its imported target.
    get_target_property(options ${target} INTERFACE_LINK_OPTIONS)
    if(options)
        string(APPEND VANDRO_SDK_LIBRARY_LINK_OPTIONS
               "set(VANDRO_SDK_LINK_OPTIONS_${name} \"${options}\")\n")
    endif()
endforeach()

# Libraries.
install(FILES $<TARGET_FILE:runtime> ${TROMBLE_PICOLIBC} ${TROMBLE_LIBSTDCXX} ${vandro_sdk_archives}
        DESTINATION lib)
install(FILES ${TROMBLE_MODULE_LINK_SCRIPT} ${VANDRO_MODULE_NO_UNWIND_SCRIPT} DESTINATION lib/vandro)
install(FILES $<TARGET_OBJECTS:module_symbols> DESTINATION lib/vandro
        RENAME module_symbols.o)

# Tools that finish and check images.
install(PROGRAMS ${TROMBLE_MODPOST} ${TROMBLE_MODINSPECT} DESTINATION bin)

# CMake package, toolchain, module function; the settings this tree was built with.
configure_file(${TROMBLE_ROOT}/cmake/sdk/VandroSDKSettings.cmake.in
               ${CMAKE_BINARY_DIR}/sdk/VandroSDKSettings.cmake @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/sdk/VandroSDKSettings.cmake DESTINATION cmake)
install(FILES ${TROMBLE_ROOT}/cmake/sdk/VandroSDKConfig.cmake
              ${TROMBLE_ROOT}/cmake/sdk/VandroSDKConfigVersion.cmake
              ${TROMBLE_ROOT}/cmake/sdk/vandro-toolchain.cmake
              ${TROMBLE_ROOT}/cmake/arm-none-eabi.cmake
              ${TROMBLE_ROOT}/cmake/VandroModule.cmake
        DESTINATION cmake)
install(FILES ${TROMBLE_ROOT}/docs/sdk.md ${TROMBLE_ROOT}/docs/sdk-square.png
        DESTINATION share/doc/vandro-sdk)

# Headers: the runtime's own C library headers and picolibc's beneath them.
install(DIRECTORY ${TROMBLE_ROOT}/runtime/include/ DESTINATION include
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${TROMBLE_PICOLIBC_DIR}/include/ DESTINATION include/picolibc)
# What the toolchain file has every file of a module read first (int32_t is int).
install(FILES ${TROMBLE_ROOT}/cmake/sdk/int32.h DESTINATION include/vandro)

# The libraries' public headers, from where the console tree keeps them.
function(_vandro_sdk_include_dirs target out)
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    set(${out} ${dirs} PARENT_SCOPE)
endfunction()
# SDL, SDL_mixer, SDL_image, SDL_ttf: include/SDL/.
_vandro_sdk_include_dirs(SDL sdl_dirs)
foreach(dir ${sdl_dirs})
    if(dir MATCHES "/SDL$" AND EXISTS ${dir}/SDL.h)
        install(DIRECTORY ${dir} DESTINATION include)
    endif()
endforeach()
_vandro_sdk_include_dirs(zlib zlib_dirs)
foreach(dir ${zlib_dirs})
    install(FILES ${dir}/zlib.h ${dir}/zconf.h DESTINATION include OPTIONAL)
endforeach()
_vandro_sdk_include_dirs(png png_dirs)
foreach(dir ${png_dirs})
    foreach(dest include include/libpng16)
        install(FILES ${dir}/png.h ${dir}/pngconf.h DESTINATION ${dest} OPTIONAL)
        install(FILES ${dir}/pnglibconf.h DESTINATION ${dest} OPTIONAL)
    endforeach()
endforeach()
_vandro_sdk_include_dirs(jpeg jpeg_dirs)
foreach(dir ${jpeg_dirs})
    foreach(h jpeglib.h jmorecfg.h jerror.h jconfig.h)
        install(FILES ${dir}/${h} DESTINATION include OPTIONAL)
    endforeach()
endforeach()
_vandro_sdk_include_dirs(ogg ogg_dirs)
foreach(dir ${ogg_dirs})
    install(DIRECTORY ${dir}/ogg DESTINATION include FILES_MATCHING PATTERN "*.h")
endforeach()
_vandro_sdk_include_dirs(tremor tremor_dirs)
foreach(dir ${tremor_dirs})
    if(EXISTS ${dir}/tremor)
        install(DIRECTORY ${dir}/tremor DESTINATION include)
    endif()
endforeach()
_vandro_sdk_include_dirs(mikmod mikmod_dirs)
foreach(dir ${mikmod_dirs})
    install(FILES ${dir}/mikmod.h DESTINATION include OPTIONAL)
endforeach()
# FreeType in Debian's layout (include/freetype2), with the console's
# configuration headers that its compile definitions name.
_vandro_sdk_include_dirs(freetype freetype_dirs)
foreach(dir ${freetype_dirs})
    if(EXISTS ${dir}/ft2build.h)
        install(FILES ${dir}/ft2build.h DESTINATION include/freetype2)
        install(DIRECTORY ${dir}/freetype DESTINATION include/freetype2)
    elseif(EXISTS ${dir}/tromble)
        install(DIRECTORY ${dir}/tromble DESTINATION include/freetype2)
    endif()
endforeach()

# The examples, beside the guide, with the font and the sound the template
# loads (the font's licence goes with it).
install(DIRECTORY ${TROMBLE_ROOT}/examples/ DESTINATION share/doc/vandro-sdk/examples)
install(FILES ${TROMBLE_ROOT}/assets/Share-TechMono.ttf
        DESTINATION share/doc/vandro-sdk/examples/square RENAME font.ttf)
install(FILES ${TROMBLE_ROOT}/assets/Share-TechMono-OFL.txt
        DESTINATION share/doc/vandro-sdk/examples/square RENAME font-OFL.txt)
install(FILES ${TROMBLE_ROOT}/assets/bounce.wav
        DESTINATION share/doc/vandro-sdk/examples/square RENAME beep.wav)
