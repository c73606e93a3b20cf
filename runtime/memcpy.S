@ memcpy for the ARM926. The destination is brought to a word boundary with
@ byte copies; when the source then lies on one too, 32 bytes move with one
@ ldm and one stm, otherwise whole source words are loaded and shifted
@ together into whole destination words. A load or store multiple costs one
@ instruction however many words it moves, so an aligned copy runs at about
@ an eighth of an instruction a byte and a shifted one at about two thirds,
@ where a byte loop runs at five. The last 0..3 bytes are copied one by one.
@
@ The copy runs strictly from low addresses to high, and every block is
@ loaded before it is stored: memmove relies on this when the destination
@ lies below the source. Returns the destination.
    .syntax unified
    .arm
    .include "copy_aligned.inc"
    .section .text.memcpy, "ax", %progbits
    .global memcpy
    .type memcpy, %function
    .global __aeabi_memcpy
    .type __aeabi_memcpy, %function
    .global __aeabi_memcpy4
    .type __aeabi_memcpy4, %function
    .global __aeabi_memcpy8
    .type __aeabi_memcpy8, %function
    .p2align 2
memcpy:
__aeabi_memcpy:
__aeabi_memcpy4:
__aeabi_memcpy8:
    mov     r12, r0                 @ r12: destination cursor; r0 stays the result
    cmp     r2, #8
    blo     .Lbytes
    push    {r4-r11}
    ands    r3, r12, #3             @ 1..3 bytes up to the destination's word boundary
    beq     .Ldst_aligned
    rsb     r3, r3, #4
    sub     r2, r2, r3
    cmp     r3, #2
    ldrb    r4, [r1], #1
    ldrbge  r5, [r1], #1
    ldrbgt  r6, [r1], #1
    strb    r4, [r12], #1
    strbge  r5, [r12], #1
    strbgt  r6, [r12], #1
.Ldst_aligned:                      @ at least 5 bytes left
    ands    r3, r1, #3
    bne     .Lshifted
    COPY_ALIGNED ia
.Lrest:                             @ the low two bits of r2: 0..3 bytes left
    pop     {r4-r11}
    movs    r2, r2, lsl #31         @ C: two bytes, N: one more
    ldrbcs  r3, [r1], #1
    strbcs  r3, [r12], #1
    ldrbcs  r3, [r1], #1
    strbcs  r3, [r12], #1
    ldrbmi  r3, [r1]
    strbmi  r3, [r12]
    bx      lr

.Lbytes:                            @ short copies: one byte at a time
    subs    r2, r2, #1
    ldrbhs  r3, [r1], #1
    strbhs  r3, [r12], #1
    bhi     .Lbytes
    bx      lr

@ The source lies K bytes past a word boundary (K = 1, 2, 3). r3 carries the
@ source word whose bytes K..3 come next; each destination word is the rest
@ of the carried word joined with the start of the next one (little-endian).
.macro SHIFTED k
    bic     r1, r1, #3
    ldr     r3, [r1], #4
    subs    r2, r2, #32
    blo     2f
1:  ldmia   r1!, {r4-r11}
    mov     r3, r3, lsr #(8 * \k)
    orr     r3, r3, r4, lsl #(32 - 8 * \k)
    mov     r4, r4, lsr #(8 * \k)
    orr     r4, r4, r5, lsl #(32 - 8 * \k)
    mov     r5, r5, lsr #(8 * \k)
    orr     r5, r5, r6, lsl #(32 - 8 * \k)
    mov     r6, r6, lsr #(8 * \k)
    orr     r6, r6, r7, lsl #(32 - 8 * \k)
    mov     r7, r7, lsr #(8 * \k)
    orr     r7, r7, r8, lsl #(32 - 8 * \k)
    mov     r8, r8, lsr #(8 * \k)
    orr     r8, r8, r9, lsl #(32 - 8 * \k)
    mov     r9, r9, lsr #(8 * \k)
    orr     r9, r9, r10, lsl #(32 - 8 * \k)
    mov     r10, r10, lsr #(8 * \k)
    orr     r10, r10, r11, lsl #(32 - 8 * \k)
    stmia   r12!, {r3-r10}
    mov     r3, r11
    subs    r2, r2, #32
    bhs     1b
2:  and     r2, r2, #31             @ 0..31 bytes left: whole words first
    subs    r2, r2, #4
    blo     3f
4:  ldr     r4, [r1], #4
    mov     r3, r3, lsr #(8 * \k)
    orr     r3, r3, r4, lsl #(32 - 8 * \k)
    str     r3, [r12], #4
    mov     r3, r4
    subs    r2, r2, #4
    bhs     4b
3:  sub     r1, r1, #(4 - \k)       @ the first source byte not copied
    b       .Lrest
.endm

.Lshifted:
    cmp     r3, #2
    beq     .Lshifted2
    bhi     .Lshifted3
    SHIFTED 1
.Lshifted2:
    SHIFTED 2
.Lshifted3:
    SHIFTED 3
    .size memcpy, . - memcpy
