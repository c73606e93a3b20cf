@ memmove for the ARM926. When the destination lies below the source, or
@ the two do not overlap, memcpy's forward copy is safe and is used. Else the
@ copy runs from the top down: byte copies bring the destination's end to a
@ word boundary, and when the source's end lies on one too, 32 bytes move
@ with one ldmdb and one stmdb; otherwise the copy goes on byte by byte.
@ Returns the destination.
    .syntax unified
    .arm
    .include "copy_aligned.inc"
    .section .text.memmove, "ax", %progbits
    .global memmove
    .type memmove, %function
    .global __aeabi_memmove
    .type __aeabi_memmove, %function
    .global __aeabi_memmove4
    .type __aeabi_memmove4, %function
    .global __aeabi_memmove8
    .type __aeabi_memmove8, %function
    .p2align 2
memmove:
__aeabi_memmove:
__aeabi_memmove4:
__aeabi_memmove8:
    subs    r3, r0, r1              @ destination - source
    cmphi   r2, r3                  @ above the source: do they overlap?
    bls     memcpy
    add     r1, r1, r2              @ r1, r12: the ends, moving down
    add     r12, r0, r2
    cmp     r2, #8
    blo     .Lbytes
    ands    r3, r12, #3             @ 1..3 bytes down to the destination's word boundary
    beq     .Ldst_aligned
    sub     r2, r2, r3
    push    {r4-r5}
    cmp     r3, #2
    ldrb    r4, [r1, #-1]!
    ldrbge  r5, [r1, #-1]!
    ldrbgt  r3, [r1, #-1]!
    strb    r4, [r12, #-1]!
    strbge  r5, [r12, #-1]!
    strbgt  r3, [r12, #-1]!
    pop     {r4-r5}
.Ldst_aligned:                      @ at least 5 bytes left
    tst     r1, #3
    bne     .Lbytes
    push    {r4-r10}
    COPY_ALIGNED db
    pop     {r4-r10}
    and     r2, r2, #3
.Lbytes:
    subs    r2, r2, #1
    ldrbhs  r3, [r1, #-1]!
    strbhs  r3, [r12, #-1]!
    bhi     .Lbytes
    bx      lr
    .size memmove, . - memmove
