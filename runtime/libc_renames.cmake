# cmake -DNAMES=<libc.names> -DOUT=<file> -P libc_renames.cmake
# Writes objcopy's --redefine-syms list: each name becomes __picolibc_<name>.
file(STRINGS ${NAMES} lines)
set(text "")
foreach(line ${lines})
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
        string(APPEND text "${line} __picolibc_${line}\n")
    endif()
endforeach()
file(WRITE ${OUT} "${text}")
