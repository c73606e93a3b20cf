# Console build settings, included by the top-level list in the console tree.

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()

include(module)

# Every object carries debug information. It never reaches the shipped image:
# the module function keeps it in the module's debug twin, NAME.app.debug,
# and strips the image (compiling with -g does not change the code).
add_compile_options(-g)
