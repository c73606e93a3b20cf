# cmake -DLIST=<services.list> -DOUT=<file.S> -P symbol.cmake
#
# Writes the assembly of a module's import slots, import table, import names,
# export table and section information from the one list of service names.
file(STRINGS ${LIST} lines)
set(names "")
foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line)
        list(APPEND names ${line})
    endif()
endforeach()

set(slots "")
set(table "")
set(strings "")
foreach(name ${names})
    string(APPEND slots
        "    .global ${name}\n    .type ${name}, %function\n"
        "${name}:\n    .word 0x8C000001, 0\n    .size ${name}, 8\n")
    string(APPEND table
        "    .global _sym_${name}\n    .type _sym_${name}, %object\n"
        "_sym_${name}:\n    .word ${name}, _string_${name}\n    .size _sym_${name}, 8\n")
    string(APPEND strings
        "    .global _string_${name}\n    .type _string_${name}, %object\n"
        "_string_${name}:\n    .asciz \"${name}\"\n    .balign 4, 0\n"
        "    .size _string_${name}, . - _string_${name}\n")
endforeach()

file(WRITE ${OUT}.tmp
"@ Generated from runtime/services.list: the module's import slots and tables.
@ Each slot is patched by the firmware's loader before AppMain runs.
    .syntax unified
    .arm

    .section .import_slots, \"awx\", %progbits
    .balign 8
${slots}
    .section .import_table, \"aw\", %progbits
    .balign 4
${table}
    .section .import_string, \"aw\", %progbits
    .balign 4
${strings}
    .section .export_table, \"aw\", %progbits
    .balign 4
    .global _sym_AppMain
    .type _sym_AppMain, %object
_sym_AppMain:
    .word AppMain, _string_AppMain
    .size _sym_AppMain, 8

    .section .export_string, \"aw\", %progbits
    .balign 4
    .global _string_AppMain
    .type _string_AppMain, %object
_string_AppMain:
    .asciz \"AppMain\"
    .size _string_AppMain, 8

    .section .section_info, \"aw\", %progbits
    .balign 4
    .global _section_info
    .type _section_info, %object
_section_info:
    .word __RAW_SIZE__, DLLMain, __RAW_VMA__, __RAW_VSIZE__
    .size _section_info, 16
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
