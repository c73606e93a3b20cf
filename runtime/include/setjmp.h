/*
 * The module's <setjmp.h>: the C library's, with POSIX's jumps that carry the
 * signal mask. sigsetjmp(env, 1) keeps the mask of blocked signals, and
 * siglongjmp puts it back before it jumps: a handler that leaves by
 * siglongjmp unblocks its signal again, so the next one (the next fault) is
 * delivered too. With 0, or with longjmp, the mask stays as the handler had
 * it. sigsetjmp is a macro, as POSIX allows, and a function as well
 * (runtime/sigsetjmp.S); siglongjmp a function (runtime/sigjmp.cpp).
 */
#ifndef RUNTIME_SETJMP_H
#define RUNTIME_SETJMP_H

#include_next <setjmp.h>

/* A C library that has them already (the host's, for the runtime's tests)
   keeps its own. */
#ifndef sigsetjmp
#include <sys/_sigset.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    jmp_buf __jb;
    int __saved;
    __sigset_t __mask;
} __sigjmp_buf_tag;
typedef __sigjmp_buf_tag sigjmp_buf[1];

int _sigsetjmp_save(__sigjmp_buf_tag* env, int savemask);
int sigsetjmp(sigjmp_buf env, int savemask) __attribute__((__returns_twice__));
void siglongjmp(sigjmp_buf env, int value) __attribute__((__noreturn__));

#ifdef __cplusplus
}
#endif

#define sigsetjmp(env, savemask) (_sigsetjmp_save((env), (savemask)), setjmp((env)[0].__jb))
#endif

#endif
