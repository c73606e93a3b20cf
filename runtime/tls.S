@ The C library's thread-local variables (errno among them) have one copy in
@ the module, placed in .data by the link script; the thread pointer is set so
@ that the linker's TLS offsets land on it. A task running on a stack that
@ runtime/task_tls.cpp attached (an SDL thread's) gets its own block instead.
@ Only r0 and the condition flags may change here (the compiler's contract for
@ this call); the lookup is linked only into a module that attaches stacks.
    .syntax unified
    .arm
    .weak _tls_attached
    .weak _tls_pointer_of
    .section .text.__aeabi_read_tp, "ax", %progbits
    .global __aeabi_read_tp
    .type __aeabi_read_tp, %function
__aeabi_read_tp:
    ldr r0, =_tls_attached
    cmp r0, #0
    ldrne r0, [r0]
    cmpne r0, #0
    ldreq r0, =__tls_pointer
    bxeq lr
    push {r1, r2, r3, r4, ip, lr}
    mov r0, sp
    bl _tls_pointer_of
    pop {r1, r2, r3, r4, ip, lr}
    bx lr
    .size __aeabi_read_tp, . - __aeabi_read_tp
