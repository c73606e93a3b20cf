@ memset for the ARM926: the destination is brought to a word boundary with
@ byte stores, then filled 32 bytes an instruction with stm; the last 0..31
@ bytes go out as 16, 8, 4, 2 and 1 by the bits of the count. A store
@ multiple costs one instruction however many words it writes, so this runs
@ at about a tenth of an instruction a byte where a byte loop runs at four.
@ Returns the destination.
    .syntax unified
    .arm
    .section .text.memset, "ax", %progbits
    .global memset
    .type memset, %function
    .p2align 2
memset:
    mov     r3, r0                  @ r3: cursor; r0 stays the result
    tst     r3, #3
    beq     .Laligned
.Lalign:                            @ one byte at a time up to a word boundary
    subs    r2, r2, #1
    bxlo    lr                      @ the count ran out first
    strb    r1, [r3], #1
    tst     r3, #3
    bne     .Lalign
.Laligned:
    and     r1, r1, #0xff
    orr     r1, r1, r1, lsl #8
    orr     r1, r1, r1, lsl #16
    mov     r12, r1
    subs    r2, r2, #32             @ from here the low five bits of r2 are
    blo     .Ltail                  @ what is left below 32 bytes
    push    {r4-r8, lr}
    mov     r4, r1
    mov     r5, r1
    mov     r6, r1
    mov     r7, r1
    mov     r8, r1
    mov     lr, r1
.Lblocks:
    stmia   r3!, {r1, r4-r8, r12, lr}
    subs    r2, r2, #32
    bhs     .Lblocks
    pop     {r4-r8, lr}
.Ltail:
    tst     r2, #16
    stmiane r3!, {r1, r12}
    stmiane r3!, {r1, r12}
    tst     r2, #8
    stmiane r3!, {r1, r12}
    tst     r2, #4
    strne   r1, [r3], #4
    tst     r2, #2
    strhne  r1, [r3], #2
    tst     r2, #1
    strbne  r1, [r3]
    bx      lr
    .size memset, . - memset
