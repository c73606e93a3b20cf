/*
 * Added to the module's link script for a module that throws no C++
 * exception (vandro_add_module's NO_EXCEPTIONS): the unwind tables of its code
 * and of the libraries are dropped, and with them the runtime's stand-ins for
 * the personality routines they name (runtime/unwind_personality.cpp).
 */
SECTIONS
{
    /DISCARD/ : {
        *(.ARM.exidx* .gnu.linkonce.armexidx.*)
        *(.ARM.extab* .gnu.linkonce.armextab.*)
        *libruntime.a:unwind_personality.cpp.obj(.text.__aeabi_unwind_cpp_pr*)
        *libruntime.a:unwind_personality.cpp.o(.text.__aeabi_unwind_cpp_pr*)
    }
}
INSERT BEFORE .text;
