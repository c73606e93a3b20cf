@ sigsetjmp as a function, for a program that takes its address or calls it
@ past the macro of <setjmp.h>: the mask is kept first (_sigsetjmp_save),
@ then setjmp is entered by a branch, with the caller's stack pointer and
@ return address back in place, so that the jump it records returns to the
@ caller. The jump buffer is the first member of a sigjmp_buf.
    .syntax unified
    .arm
    .section .text.sigsetjmp, "ax", %progbits
    .global sigsetjmp
    .type sigsetjmp, %function
sigsetjmp:
    push {r0, lr}
    bl _sigsetjmp_save
    pop {r0, lr}
    b setjmp
    .size sigsetjmp, . - sigsetjmp
