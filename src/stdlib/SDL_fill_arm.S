@ SDL_FillWords(dst, value, count): SDL's 32-bit fill (SDL_memset4, behind
@ SDL_FillRect) for the console's ARM. dst lies on a word boundary; count
@ words of value are stored, eight an instruction with stm, where SDL's own
@ loop stores one: 64 words a turn, then the last 0..63 by the bits of the
@ count. A full-screen clear is one call a row of 320 words.
    .syntax unified
    .arm
    .section .text.SDL_FillWords, "ax", %progbits
    .global SDL_FillWords
    .type SDL_FillWords, %function
    .p2align 2
SDL_FillWords:
    push    {r4-r7, lr}
    mov     r3, r1
    mov     r4, r1
    mov     r5, r1
    mov     r6, r1
    mov     r7, r1
    mov     r12, r1
    mov     lr, r1
    subs    r2, r2, #64             @ from here the low six bits of r2 are
    blo     2f                      @ the words left below 64
1:  stmia   r0!, {r1, r3-r7, r12, lr}
    stmia   r0!, {r1, r3-r7, r12, lr}
    stmia   r0!, {r1, r3-r7, r12, lr}
    stmia   r0!, {r1, r3-r7, r12, lr}
    stmia   r0!, {r1, r3-r7, r12, lr}
    stmia   r0!, {r1, r3-r7, r12, lr}
    stmia   r0!, {r1, r3-r7, r12, lr}
    stmia   r0!, {r1, r3-r7, r12, lr}
    subs    r2, r2, #64
    bhs     1b
2:  ands    r2, r2, #63
    popeq   {r4-r7, pc}
    tst     r2, #32
    stmiane r0!, {r1, r3-r7, r12, lr}
    stmiane r0!, {r1, r3-r7, r12, lr}
    stmiane r0!, {r1, r3-r7, r12, lr}
    stmiane r0!, {r1, r3-r7, r12, lr}
    tst     r2, #16
    stmiane r0!, {r1, r3-r7, r12, lr}
    stmiane r0!, {r1, r3-r7, r12, lr}
    tst     r2, #8
    stmiane r0!, {r1, r3-r7, r12, lr}
    tst     r2, #4
    stmiane r0!, {r1, r3-r5}
    tst     r2, #2
    stmiane r0!, {r1, r3}
    tst     r2, #1
    strne   r1, [r0]
    pop     {r4-r7, pc}
    .size SDL_FillWords, . - SDL_FillWords
