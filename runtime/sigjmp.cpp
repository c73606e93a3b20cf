// siglongjmp and the half of sigsetjmp that is not setjmp (the macro in
// <setjmp.h> keeps the mask first, then sets the jump).
#include <setjmp.h>
#include <signal.h>

extern "C" {

int _sigsetjmp_save(__sigjmp_buf_tag* env, int savemask) {
    env->__saved = savemask;
    if (savemask)
        sigprocmask(SIG_SETMASK, nullptr, &env->__mask);
    return 0;
}

// The mask goes back first: a signal it unblocks that waited runs here, on
// the way out, as it would when the mask changes anywhere else.
void siglongjmp(sigjmp_buf env, int value) {
    if (env[0].__saved)
        sigprocmask(SIG_SETMASK, &env[0].__mask, nullptr);
    longjmp(env[0].__jb, value != 0 ? value : 1);
}

} // extern "C"
