@ Thumb code that calls an ARM import slot and returns to an ARM caller:
@ interworking both ways.
    .syntax unified
    .thumb
    .global thumbTicksPlusOne
    .type thumbTicksPlusOne, %function
    .thumb_func
thumbTicksPlusOne:
    push {r4, lr}
    bl OSTimeGet
    adds r0, r0, #1
    pop {r4, pc}
    .size thumbTicksPlusOne, . - thumbTicksPlusOne
