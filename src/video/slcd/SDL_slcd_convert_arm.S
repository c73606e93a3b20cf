@ The LCD driver's row conversions for the console's ARM926 (ARMv5TE, ARM
@ state): a shadow surface's pixels to the panel's 0x00RRGGBB words. Loads and
@ stores go by ldm/stm, which cost one instruction however many words they
@ move; every pixel costs its table lookup and the few instructions that
@ form its index, and nothing else.

    .syntax unified
    .arm

@ SLCD_Convert16(dst, src, count, table): count 15- or 16-bit pixels through
@ a table of 65536 panel words. src lies on a halfword boundary; a pixel is
@ taken alone until it lies on a word boundary, then eight at a time (four
@ words in, eight out), then pairs, then the odd one: about 2.5 instructions
@ a pixel.
    .section .text.SLCD_Convert16, "ax", %progbits
    .global SLCD_Convert16
    .type SLCD_Convert16, %function
    .p2align 2
SLCD_Convert16:
    cmp     r2, #0
    bxle    lr
    push    {r4-r11, lr}
    tst     r1, #2
    beq     1f
    ldrh    r4, [r1], #2
    ldr     r4, [r3, r4, lsl #2]
    str     r4, [r0], #4
    subs    r2, r2, #1
    popeq   {r4-r11, pc}
1:  subs    r2, r2, #8
    blo     3f
2:  ldmia   r1!, {r8-r11}
    mov     r4, r8, lsl #16         @ the low pixel, times 4 after the shift back
    ldr     r4, [r3, r4, lsr #14]
    mov     r5, r8, lsr #16
    ldr     r5, [r3, r5, lsl #2]
    mov     r6, r9, lsl #16
    ldr     r6, [r3, r6, lsr #14]
    mov     r7, r9, lsr #16
    ldr     r7, [r3, r7, lsl #2]
    mov     r8, r10, lsl #16
    ldr     r8, [r3, r8, lsr #14]
    mov     r9, r10, lsr #16
    ldr     r9, [r3, r9, lsl #2]
    mov     r10, r11, lsl #16
    ldr     r10, [r3, r10, lsr #14]
    mov     r11, r11, lsr #16
    ldr     r11, [r3, r11, lsl #2]
    stmia   r0!, {r4-r11}
    subs    r2, r2, #8
    bhs     2b
3:  adds    r2, r2, #8              @ 0..7 left
    popeq   {r4-r11, pc}
4:  subs    r2, r2, #2
    blo     5f
    ldr     r8, [r1], #4
    mov     r4, r8, lsl #16
    ldr     r4, [r3, r4, lsr #14]
    mov     r5, r8, lsr #16
    ldr     r5, [r3, r5, lsl #2]
    stmia   r0!, {r4, r5}
    b       4b
5:  tst     r2, #1                  @ -1 if one is left, -2 if none
    ldrhne  r4, [r1]
    ldrne   r4, [r3, r4, lsl #2]
    strne   r4, [r0]
    pop     {r4-r11, pc}
    .size SLCD_Convert16, . - SLCD_Convert16

@ SLCD_Convert8(dst, src, count, palette): count 8-bit indices through a
@ palette of 256 panel words. Single pixels up to src's word boundary, then
@ eight at a time (two words in, eight out), then the last 0..7 one by one:
@ about 2.5 instructions a pixel.
    .section .text.SLCD_Convert8, "ax", %progbits
    .global SLCD_Convert8
    .type SLCD_Convert8, %function
    .p2align 2
SLCD_Convert8:
    cmp     r2, #0
    bxle    lr
    push    {r4-r11, lr}
1:  tst     r1, #3                  @ to the word boundary
    beq     2f
    ldrb    r4, [r1], #1
    ldr     r4, [r3, r4, lsl #2]
    str     r4, [r0], #4
    subs    r2, r2, #1
    bne     1b
    pop     {r4-r11, pc}
2:  subs    r2, r2, #8
    blo     4f
3:  ldmia   r1!, {r12, lr}
    and     r4, r12, #0xFF
    ldr     r4, [r3, r4, lsl #2]
    and     r5, r12, #0xFF00
    ldr     r5, [r3, r5, lsr #6]
    and     r6, r12, #0xFF0000
    ldr     r6, [r3, r6, lsr #14]
    mov     r7, r12, lsr #24
    ldr     r7, [r3, r7, lsl #2]
    and     r8, lr, #0xFF
    ldr     r8, [r3, r8, lsl #2]
    and     r9, lr, #0xFF00
    ldr     r9, [r3, r9, lsr #6]
    and     r10, lr, #0xFF0000
    ldr     r10, [r3, r10, lsr #14]
    mov     r11, lr, lsr #24
    ldr     r11, [r3, r11, lsl #2]
    stmia   r0!, {r4-r11}
    subs    r2, r2, #8
    bhs     3b
4:  adds    r2, r2, #8              @ 0..7 left
    popeq   {r4-r11, pc}
5:  ldrb    r4, [r1], #1
    ldr     r4, [r3, r4, lsl #2]
    str     r4, [r0], #4
    subs    r2, r2, #1
    bne     5b
    pop     {r4-r11, pc}
    .size SLCD_Convert8, . - SLCD_Convert8

@ SLCD_Halve32(dst, row0, row1, count): count panel pixels, each the average
@ (rounded down) of a 2x2 block of 32-bit pixels: two of row0 and the two
@ below them in row1. Blue and red are summed in the halfwords of one word
@ (each pixel masked with 0x00FF00FF, so no sum reaches the next); the plain
@ sum of the four words less that one leaves green's sum in bits 8..17 (the
@ unused top byte's lies above it, and no carry runs down). 14 instructions a
@ block, two blocks a turn.

@ HALVE a, b, c, d: a becomes the average of the four; b, c, d and lr are
@ lost. r12 holds 0x00FF00FF.
    .macro HALVE a, b, c, d
    and     lr, \a, r12            @ T: blue and red
    add     \a, \a, \b             @ S: all four words
    and     \b, \b, r12
    add     lr, lr, \b
    add     \a, \a, \c
    and     \c, \c, r12
    add     lr, lr, \c
    add     \a, \a, \d
    and     \d, \d, r12
    add     lr, lr, \d
    sub     \a, \a, lr             @ S - T: green in 8..17
    and     \a, \a, #0x3FC00      @ its sum's bits that are the average's
    and     lr, r12, lr, lsr #2     @ red's and blue's averages
    orr     \a, lr, \a, lsr #2
    .endm

    .section .text.SLCD_Halve32, "ax", %progbits
    .global SLCD_Halve32
    .type SLCD_Halve32, %function
    .p2align 2
SLCD_Halve32:
    cmp     r3, #0
    bxle    lr
    push    {r4-r11, lr}
    ldr     r12, =0x00FF00FF
    subs    r3, r3, #2
    blo     2f
1:  ldmia   r1!, {r4, r5, r8, r9}   @ a b of two blocks
    ldmia   r2!, {r6, r7, r10, r11} @ c d below them
    HALVE   r4, r5, r6, r7
    HALVE   r8, r9, r10, r11
    stmia   r0!, {r4, r8}
    subs    r3, r3, #2
    bhs     1b
2:  tst     r3, #1                  @ -1: one left; -2: none
    popeq   {r4-r11, pc}
    ldmia   r1, {r4, r5}
    ldmia   r2, {r6, r7}
    HALVE   r4, r5, r6, r7
    str     r4, [r0]
    pop     {r4-r11, pc}
    .ltorg
    .size SLCD_Halve32, . - SLCD_Halve32

@ SLCD_Halve16(dst, row0, row1, count, spread): count panel pixels, each the
@ average of a 2x2 block of 15- or 16-bit pixels, through a table that holds
@ each value's panel colour with its channels 10 bits apart (red << 20 |
@ green << 10 | blue): four of them add without carries, and the sum's
@ channels, shifted down by two, are the average's. A block's two pixels of
@ a row are one word.
@ SPREAD_SUM sum, top, bottom, t1, t2, t3: the spread sum of the four pixels
@ in the words top and bottom (r12: the table); top and bottom survive.
    .macro SPREAD_SUM sum, top, bottom, t1, t2, t3
    mov     \sum, \top, lsl #16      @ the low pixel, times 4 after the shift back
    ldr     \sum, [r12, \sum, lsr #14]
    mov     \t1, \top, lsr #16
    ldr     \t1, [r12, \t1, lsl #2]
    mov     \t2, \bottom, lsl #16
    ldr     \t2, [r12, \t2, lsr #14]
    mov     \t3, \bottom, lsr #16
    ldr     \t3, [r12, \t3, lsl #2]
    add     \sum, \sum, \t1
    add     \t2, \t2, \t3
    add     \sum, \sum, \t2         @ red in 20..29, green 10..19, blue 0..9
    .endm

@ AVERAGE out, sum, t: the panel pixel of a spread sum (lr: 0xFF).
    .macro AVERAGE out, sum, t
    mov     \out, \sum, lsr #22      @ red's average
    and     \t, lr, \sum, lsr #12    @ green's
    orr     \out, \t, \out, lsl #8
    and     \t, lr, \sum, lsr #2     @ blue's
    orr     \out, \t, \out, lsl #8
    .endm

    .section .text.SLCD_Halve16, "ax", %progbits
    .global SLCD_Halve16
    .type SLCD_Halve16, %function
    .p2align 2
SLCD_Halve16:
    cmp     r3, #0
    bxle    lr
    push    {r4-r11, lr}
    ldr     r12, [sp, #36]          @ the table, after the nine saved registers
    mov     lr, #0xFF
    subs    r3, r3, #2
    blo     2f
1:  ldmia   r1!, {r4, r5}           @ a b of two blocks
    ldmia   r2!, {r6, r7}           @ c d below them
    SPREAD_SUM r8, r4, r6, r9, r10, r11
    SPREAD_SUM r9, r5, r7, r4, r10, r11
    AVERAGE r4, r8, r6
    AVERAGE r5, r9, r6
    stmia   r0!, {r4, r5}
    subs    r3, r3, #2
    bhs     1b
2:  tst     r3, #1                  @ -1: one left; -2: none
    popeq   {r4-r11, pc}
    ldr     r4, [r1]
    ldr     r6, [r2]
    SPREAD_SUM r8, r4, r6, r9, r10, r11
    AVERAGE r4, r8, r6
    str     r4, [r0]
    pop     {r4-r11, pc}
    .size SLCD_Halve16, . - SLCD_Halve16

@ SLCD_Scale32(dst, row, offsets, count), SLCD_Scale16(dst, row, offsets,
@ count, table), SLCD_Scale8(dst, row, offsets, count, palette): count panel
@ pixels of a scaled screen, each the source pixel of row at its byte offset
@ from the list (one word each, so that eight come with one ldm), as it is
@ (32 bits) or through the 65536-word table (15/16 bits) or the palette (8
@ bits). Eight a turn, then one by one.

@ SCALE_ONE reg, load, through: the pixel at offset reg of the row, read by
@ `load`, then looked up in r12's table if `through` is 1.
    .macro SCALE_ONE reg, load, through
    \load   \reg, [r1, \reg]
    .if \through
    ldr     \reg, [r12, \reg, lsl #2]
    .endif
    .endm

@ SCALE_BODY load, through: the loop over the offsets.
    .macro SCALE_BODY load, through
    subs    r3, r3, #8
    blo     2f
1:  ldmia   r2!, {r4-r11}
    SCALE_ONE r4, \load, \through
    SCALE_ONE r5, \load, \through
    SCALE_ONE r6, \load, \through
    SCALE_ONE r7, \load, \through
    SCALE_ONE r8, \load, \through
    SCALE_ONE r9, \load, \through
    SCALE_ONE r10, \load, \through
    SCALE_ONE r11, \load, \through
    stmia   r0!, {r4-r11}
    subs    r3, r3, #8
    bhs     1b
2:  adds    r3, r3, #8              @ 0..7 left
    popeq   {r4-r11, pc}
3:  ldr     r4, [r2], #4
    SCALE_ONE r4, \load, \through
    str     r4, [r0], #4
    subs    r3, r3, #1
    bne     3b
    pop     {r4-r11, pc}
    .endm

    .section .text.SLCD_Scale32, "ax", %progbits
    .global SLCD_Scale32
    .type SLCD_Scale32, %function
    .p2align 2
SLCD_Scale32:
    cmp     r3, #0
    bxle    lr
    push    {r4-r11, lr}
    SCALE_BODY ldr, 0
    .size SLCD_Scale32, . - SLCD_Scale32

    .section .text.SLCD_Scale16, "ax", %progbits
    .global SLCD_Scale16
    .type SLCD_Scale16, %function
    .p2align 2
SLCD_Scale16:
    cmp     r3, #0
    bxle    lr
    push    {r4-r11, lr}
    ldr     r12, [sp, #36]          @ the table, after the nine saved registers
    SCALE_BODY ldrh, 1
    .size SLCD_Scale16, . - SLCD_Scale16

    .section .text.SLCD_Scale8, "ax", %progbits
    .global SLCD_Scale8
    .type SLCD_Scale8, %function
    .p2align 2
SLCD_Scale8:
    cmp     r3, #0
    bxle    lr
    push    {r4-r11, lr}
    ldr     r12, [sp, #36]          @ the palette
    SCALE_BODY ldrb, 1
    .size SLCD_Scale8, . - SLCD_Scale8

@ SLCD_Convert24(dst, src, groups): 4 * groups packed 24-bit pixels (blue,
@ green, red in memory) to panel words: three words in, four out, eight
@ instructions between. src lies on a word boundary.
    .section .text.SLCD_Convert24, "ax", %progbits
    .global SLCD_Convert24
    .type SLCD_Convert24, %function
    .p2align 2
SLCD_Convert24:
    cmp     r2, #0
    bxle    lr
    push    {r4-r10, lr}
1:  ldmia   r1!, {r8-r10}           @ B0G0R0B1 G1R1B2G2 R2B3G3R3, low byte first
    bic     r4, r8, #0xFF000000
    mov     r5, r8, lsr #24
    mov     r3, r9, lsl #16
    orr     r5, r5, r3, lsr #8
    mov     r6, r9, lsr #16
    and     r3, r10, #0xFF
    orr     r6, r6, r3, lsl #16
    mov     r7, r10, lsr #8
    stmia   r0!, {r4-r7}
    subs    r2, r2, #1
    bne     1b
    pop     {r4-r10, pc}
    .size SLCD_Convert24, . - SLCD_Convert24

@ SLCD_Halve8(dst, row0, row1, pairs, spread): 2 * pairs panel pixels, each
@ the average of a 2x2 block of 8-bit pixels, through the palette spread as
@ SLCD_Halve16's table is (red << 20 | green << 10 | blue). A word of each
@ row holds two blocks; row0 and row1 lie on word boundaries.
    .section .text.SLCD_Halve8, "ax", %progbits
    .global SLCD_Halve8
    .type SLCD_Halve8, %function
    .p2align 2
SLCD_Halve8:
    cmp     r3, #0
    bxle    lr
    push    {r4-r8, lr}
    ldr     r12, [sp, #24]          @ the spread palette, after six saved registers
    mov     lr, #0xFF
1:  ldr     r4, [r1], #4            @ a0 b0 a1 b1
    ldr     r5, [r2], #4            @ c0 d0 c1 d1 below them
    and     r6, r4, #0xFF
    ldr     r6, [r12, r6, lsl #2]
    and     r7, r4, #0xFF00
    ldr     r7, [r12, r7, lsr #6]
    add     r6, r6, r7
    and     r7, r5, #0xFF
    ldr     r7, [r12, r7, lsl #2]
    add     r6, r6, r7
    and     r7, r5, #0xFF00
    ldr     r7, [r12, r7, lsr #6]
    add     r6, r6, r7              @ the first block's spread sum
    and     r8, r4, #0xFF0000
    ldr     r8, [r12, r8, lsr #14]
    mov     r7, r4, lsr #24
    ldr     r7, [r12, r7, lsl #2]
    add     r8, r8, r7
    and     r7, r5, #0xFF0000
    ldr     r7, [r12, r7, lsr #14]
    add     r8, r8, r7
    mov     r7, r5, lsr #24
    ldr     r7, [r12, r7, lsl #2]
    add     r8, r8, r7              @ the second's
    AVERAGE r4, r6, r7
    AVERAGE r5, r8, r7
    stmia   r0!, {r4, r5}
    subs    r3, r3, #1
    bne     1b
    pop     {r4-r8, pc}
    .size SLCD_Halve8, . - SLCD_Halve8
