@ Non-local jumps for code compiled against a desktop C library. Its setjmp
@ macro calls _setjmp (which leaves the signal mask alone: there is none here)
@ and its fortified longjmp is __longjmp_chk. Both go to the module's C
@ library, whose jump buffer is smaller than the desktop one the callers
@ reserve. Plain branches: setjmp must see its caller's frame and return
@ address unchanged.
@
@ A null buffer returns at once as though jumped back to: libpng's
@ png_set_longjmp_fn gives null when it cannot allocate the desktop-sized
@ buffer, and the prebuilt PNG loader hands that straight to setjmp; it
@ then takes its error path instead of writing to address 0.
    .syntax unified
    .arm

    .section .text._setjmp, "ax", %progbits
    .global _setjmp
    .type _setjmp, %function
_setjmp:
    cmp r0, #0
    moveq r0, #1
    bxeq lr
    b setjmp
    .size _setjmp, . - _setjmp

    .section .text.__longjmp_chk, "ax", %progbits
    .global __longjmp_chk
    .type __longjmp_chk, %function
__longjmp_chk:
    b longjmp
    .size __longjmp_chk, . - __longjmp_chk
