// Thread attributes: the detach state and the stack's size are the
// console's to choose. Every thread is scheduled by the kernel alone (the
// system's scope, a priority the runtime gives it), so the scheduling
// attributes take only the values that say so.
#include <errno.h>
#include <pthread.h>

extern "C" {

int pthread_attr_init(pthread_attr_t* attr) {
    attr->__detachstate = PTHREAD_CREATE_JOINABLE;
    attr->__stacksize = _THREAD_STACK_BYTES;
    return 0;
}

int pthread_attr_destroy(pthread_attr_t* attr) {
    (void)attr;
    return 0;
}

int pthread_attr_setdetachstate(pthread_attr_t* attr, int state) {
    if (state != PTHREAD_CREATE_JOINABLE && state != PTHREAD_CREATE_DETACHED)
        return EINVAL;
    attr->__detachstate = state;
    return 0;
}

int pthread_attr_getdetachstate(const pthread_attr_t* attr, int* state) {
    *state = attr->__detachstate;
    return 0;
}

int pthread_attr_setstacksize(pthread_attr_t* attr, size_t size) {
    if (size < PTHREAD_STACK_MIN)
        return EINVAL;
    attr->__stacksize = size;
    return 0;
}

int pthread_attr_getstacksize(const pthread_attr_t* attr, size_t* size) {
    *size = attr->__stacksize;
    return 0;
}

int pthread_attr_setscope(pthread_attr_t* attr, int scope) {
    (void)attr;
    if (scope == PTHREAD_SCOPE_SYSTEM)
        return 0;
    return scope == PTHREAD_SCOPE_PROCESS ? ENOTSUP : EINVAL;
}

int pthread_attr_getscope(const pthread_attr_t* attr, int* scope) {
    (void)attr;
    *scope = PTHREAD_SCOPE_SYSTEM;
    return 0;
}

int pthread_attr_setinheritsched(pthread_attr_t* attr, int inherit) {
    (void)attr;
    if (inherit == PTHREAD_INHERIT_SCHED)
        return 0;
    return inherit == PTHREAD_EXPLICIT_SCHED ? ENOTSUP : EINVAL;
}

int pthread_attr_getinheritsched(const pthread_attr_t* attr, int* inherit) {
    (void)attr;
    *inherit = PTHREAD_INHERIT_SCHED;
    return 0;
}

int pthread_attr_setschedpolicy(pthread_attr_t* attr, int policy) {
    (void)attr;
    if (policy == SCHED_OTHER)
        return 0;
    return policy == SCHED_FIFO || policy == SCHED_RR ? ENOTSUP : EINVAL;
}

int pthread_attr_getschedpolicy(const pthread_attr_t* attr, int* policy) {
    (void)attr;
    *policy = SCHED_OTHER;
    return 0;
}

// SCHED_OTHER has the one priority 0, as on Linux.
int pthread_attr_setschedparam(pthread_attr_t* attr, const struct sched_param* param) {
    (void)attr;
    return param->sched_priority == 0 ? 0 : EINVAL;
}

int pthread_attr_getschedparam(const pthread_attr_t* attr, struct sched_param* param) {
    (void)attr;
    param->sched_priority = 0;
    return 0;
}

} // extern "C"
