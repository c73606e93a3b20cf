// The unwind tables of C code (SDL carries them, so that a C++ exception may
// cross it) name the unwinder's personality routines. A module that throws
// nothing never unwinds, and would still get libgcc's whole unwinder for those
// names: these stand-ins answer them instead. They are weak, and the runtime
// comes before libgcc, so the moment anything can throw (__cxa_throw needs
// the unwinder itself), the unwinder's own routines take their place. Nothing
// calls a stand-in but an unwinder, which a module with them does not have.
#include <stdlib.h>

extern "C" {

__attribute__((weak)) void __aeabi_unwind_cpp_pr0() {
    abort();
}
__attribute__((weak)) void __aeabi_unwind_cpp_pr1() {
    abort();
}
__attribute__((weak)) void __aeabi_unwind_cpp_pr2() {
    abort();
}

} // extern "C"
