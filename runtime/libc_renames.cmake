# cmake -DNAMES=<libc.names> -DOUT=<file> [-DPREFIX=<prefix>] [-DEXTRA=a,b,...]
#       [-DMAP=old=new,...] -P libc_renames.cmake
# Writes objcopy's --redefine-syms list for the names of NAMES (and EXTRA):
# each becomes PREFIX<name>, by default __picolibc_<name>; MAP adds pairs.
if(NOT DEFINED PREFIX)
    set(PREFIX __picolibc_)
endif()
file(STRINGS ${NAMES} lines)
string(REPLACE "," ";" extra "${EXTRA}")
list(APPEND lines ${extra})
set(text "")
foreach(line ${lines})
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
        string(APPEND text "${line} ${PREFIX}${line}\n")
    endif()
endforeach()
string(REPLACE "," ";" pairs "${MAP}")
foreach(pair ${pairs})
    string(REPLACE "=" " " pair "${pair}")
    string(APPEND text "${pair}\n")
endforeach()
file(WRITE ${OUT} "${text}")
