@ A desktop C library's standard error stream is a variable holding a stream
@ pointer; code compiled against it loads it. Here it holds the runtime's
@ standard error address (a byte of _stream_reserved), which leads nowhere.
    .syntax unified

    .section .data.glibc_stderr, "aw", %progbits
    .balign 4
    .global stderr
    .type stderr, %object
stderr:
    .word _stream_reserved + 2
    .size stderr, 4
