/* Thread-local storage for tasks that run on a stack of the module's own
   (SDL's threads). The C library keeps errno and a few other variables
   thread-local; every task whose stack is attached here gets its own copy of
   them, every other task (the main task, the sound engine's) shares the copy
   in the module's data. */
#ifndef RUNTIME_TASK_TLS_H
#define RUNTIME_TASK_TLS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes a task's block of thread-local variables takes (a multiple of 8). */
size_t _tls_block_size(void);

/* Fills a block of _tls_block_size() bytes, 8-byte aligned: initialised
   variables take their values from the shared copy, the others are zero.
   Returns the block's thread pointer. */
void* _tls_block_init(void* block);

/* Attaches a task's memory [tp, high): the block that _tls_block_init filled
   at tp, then the task's stack up to high. Code running on that stack reaches
   its own variables from now on, and _tls_owner answers `owner` there.
   Returns a slot number, or -1 when all are taken. */
int _tls_attach(void* tp, const void* high, void* owner);

/* Detaches the slot's stack; safe to call from the task itself. */
void _tls_detach(int slot);

/* The owner given for the calling task's stack; null on a stack not attached. */
void* _tls_owner(void);

/* The thread pointer of the task running on `sp` (__aeabi_read_tp's answer). */
void* _tls_pointer_of(uintptr_t sp);

#ifdef __cplusplus
}
#endif

#endif
