/*
 * Link script of a module image: one segment with .text (import slots first),
 * .data and .bss at the load address, then a second segment with the tables
 * the firmware's loader reads. Nothing is relocated at load time.
 */
OUTPUT_FORMAT("elf32-littlearm")
OUTPUT_ARCH(arm)
ENTRY(AppMain)

PHDRS
{
    image PT_LOAD FLAGS(7);
    tables PT_LOAD FLAGS(6);
}

__LOAD_ADDRESS__ = 0x13800000;
__RAW_VMA__ = 2 * __LOAD_ADDRESS__;

SECTIONS
{
    . = __LOAD_ADDRESS__;

    .text : {
        KEEP(*(.import_slots))
        *(.text.unlikely .text.unlikely.*)
        *(.text.startup .text.startup.*)
        *(.text .text.* .gnu.linkonce.t.*)
        *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
        . = ALIGN(4);
        *(.rodata .rodata.* .gnu.linkonce.r.*)
        . = ALIGN(4);
        __exidx_start = .;
        *(.ARM.exidx* .gnu.linkonce.armexidx.*)
        __exidx_end = .;
        *(.ARM.extab* .gnu.linkonce.armextab.*)
        . = ALIGN(8);
    } :image

    /*
     * The C library keeps errno and a few other variables thread-local. The
     * module has one copy of them, here in .data: the thread pointer is set so
     * that the TLS offsets the linker computes land on this copy. An SDL
     * thread gets a copy of its own (runtime/task_tls.cpp), made from this
     * one up to __tdata_end and zero from there to __tls_end.
     */
    /* .text, .data and .bss each end on 8 bytes, so they follow one another
       without gaps and the raw image ends exactly where .bss begins. */
    .data : ALIGN(8) {
        /* A word of file data first keeps .data a section of file bytes even
           when its first inputs are zero-initialised thread-local data. */
        __tls_base = .;
        LONG(0)
        *(.tdata .tdata.* .gnu.linkonce.td.*)
        __tdata_end = .;
        *(.tbss .tbss.* .gnu.linkonce.tb.* .tcommon)
        __tls_end = .;
        . = ALIGN(4);
        *(.data .data.* .gnu.linkonce.d.*)
        . = ALIGN(4);
        /* Position-independent library code reaches its data through a global
           offset table; the static link fills it with final addresses. */
        *(.got.plt .igot.plt .got .igot)
        . = ALIGN(4);
        __CTOR_LIST__ = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
        KEEP(*(.init_array .ctors))
        __CTOR_END__ = .;
        __DTOR_LIST__ = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.fini_array.*) SORT_BY_INIT_PRIORITY(.dtors.*)))
        KEEP(*(.fini_array .dtors))
        __DTOR_END__ = .;
        . = ALIGN(8);
        __data_end = .;
    } :image

    .bss (NOLOAD) : ALIGN(8) {
        _fbss = .;
        *(.bss .bss.* .gnu.linkonce.b.* COMMON)
        . = ALIGN(8);
        _end = .;
    } :image

    __RAW_SIZE__ = __data_end - __LOAD_ADDRESS__;
    __RAW_VSIZE__ = _end - __LOAD_ADDRESS__;
    __tls_pointer = __tls_base - ALIGN(8, ALIGNOF(.data));

    .export_table _end : { KEEP(*(.export_table)) } :tables
    .export_string : ALIGN(4) { KEEP(*(.export_string)) } :tables
    .import_table : ALIGN(4) { KEEP(*(.import_table)) } :tables
    .import_string : ALIGN(4) { KEEP(*(.import_string)) } :tables
    .section_info : ALIGN(4) { KEEP(*(.section_info)) } :tables

    .ARM.attributes 0 : { KEEP(*(.ARM.attributes)) }
    .comment 0 : { *(.comment) }
    /DISCARD/ : { *(.note.GNU-stack) *(.gnu_debuglink) *(.interp) *(.dynamic) *(.rel.*) *(.rela.*) }
}
