@ The benchmark programs' inner loops. Hand-written so that the instructions a
@ run executes are the same whatever the compiler does.
    .syntax unified
    .arm
    .text

@ u32 computeLoop(u32 iterations, u32 seed): a xorshift generator feeding
@ shifts, a multiply, a branch either way and a call and return each turn;
@ about 16 instructions an iteration, no memory access but the stack's.
    .global computeLoop
    .type computeLoop, %function
computeLoop:
    push {r4, lr}
    mov r2, #0
1:  eor r1, r1, r1, lsl #13
    eor r1, r1, r1, lsr #17
    eor r1, r1, r1, lsl #5
    tst r1, #0x100
    beq 2f
    add r2, r2, r1
    b 3f
2:  sub r2, r2, r1, ror #7
3:  mul r3, r1, r0
    eor r2, r2, r3
    bl mix
    subs r0, r0, #1
    bne 1b
    mov r0, r2
    pop {r4, pc}
    .size computeLoop, . - computeLoop

    .type mix, %function
mix:
    add r2, r2, r2, lsr #3
    cmp r2, r1
    eorhi r2, r2, r1
    bx lr
    .size mix, . - mix

@ void fillFrame(u32* to, u32 words, u32 first, u32 step): one store a pixel,
@ the colour stepping every eight pixels, as a drawing loop writes.
    .global fillFrame
    .type fillFrame, %function
fillFrame:
1:  str r2, [r0], #4
    str r2, [r0], #4
    str r2, [r0], #4
    str r2, [r0], #4
    str r2, [r0], #4
    str r2, [r0], #4
    str r2, [r0], #4
    str r2, [r0], #4
    add r2, r2, r3
    subs r1, r1, #8
    bne 1b
    bx lr
    .size fillFrame, . - fillFrame

@ void copyFrameBlocks(u32* to, const u32* from, u32 words): eight words a
@ load and a store, as an optimised memory copy moves them.
    .global copyFrameBlocks
    .type copyFrameBlocks, %function
copyFrameBlocks:
    push {r4-r11}
1:  ldmia r1!, {r4-r11}
    stmia r0!, {r4-r11}
    subs r2, r2, #8
    bne 1b
    pop {r4-r11}
    bx lr
    .size copyFrameBlocks, . - copyFrameBlocks

@ void copyFrameWords(u32* to, const u32* from, u32 words): a word at a time,
@ as a pixel-by-pixel blit moves them.
    .global copyFrameWords
    .type copyFrameWords, %function
copyFrameWords:
1:  ldr r3, [r1], #4
    str r3, [r0], #4
    ldr r3, [r1], #4
    str r3, [r0], #4
    ldr r3, [r1], #4
    str r3, [r0], #4
    ldr r3, [r1], #4
    str r3, [r0], #4
    subs r2, r2, #4
    bne 1b
    bx lr
    .size copyFrameWords, . - copyFrameWords
