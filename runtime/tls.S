@ The C library's thread-local variables (errno among them) have one copy in
@ the module, placed in .data by the link script; the thread pointer is set so
@ that the linker's TLS offsets land on it. Only r0 may change here.
    .syntax unified
    .arm
    .section .text.__aeabi_read_tp, "ax", %progbits
    .global __aeabi_read_tp
    .type __aeabi_read_tp, %function
__aeabi_read_tp:
    ldr r0, =__tls_pointer
    bx lr
    .size __aeabi_read_tp, . - __aeabi_read_tp
