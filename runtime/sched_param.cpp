// The process's scheduling: one processor, one policy (SCHED_OTHER) with the
// one priority 0, as a Linux process that is not privileged sees.
#include <errno.h>
#include <sched.h>
#include <unistd.h>

namespace {

// The module is the one process: 0 and its own number name it.
bool isSelf(pid_t pid) {
    return pid == 0 || pid == getpid();
}

int fail(int error) {
    errno = error;
    return -1;
}

} // namespace

extern "C" {

int sched_get_priority_min(int policy) {
    if (policy == SCHED_OTHER)
        return 0;
    return policy == SCHED_FIFO || policy == SCHED_RR ? 1 : fail(EINVAL);
}

int sched_get_priority_max(int policy) {
    if (policy == SCHED_OTHER)
        return 0;
    return policy == SCHED_FIFO || policy == SCHED_RR ? 99 : fail(EINVAL);
}

int sched_getparam(pid_t pid, struct sched_param* param) {
    if (!isSelf(pid))
        return fail(ESRCH);
    param->sched_priority = 0;
    return 0;
}

int sched_setparam(pid_t pid, const struct sched_param* param) {
    if (!isSelf(pid))
        return fail(ESRCH);
    return param->sched_priority == 0 ? 0 : fail(EINVAL);
}

int sched_getscheduler(pid_t pid) {
    return isSelf(pid) ? SCHED_OTHER : fail(ESRCH);
}

int sched_setscheduler(pid_t pid, int policy, const struct sched_param* param) {
    if (!isSelf(pid))
        return fail(ESRCH);
    if (policy == SCHED_FIFO || policy == SCHED_RR)
        return fail(EPERM);
    if (policy != SCHED_OTHER)
        return fail(EINVAL);
    return param->sched_priority == 0 ? SCHED_OTHER : fail(EINVAL);
}

int sched_getaffinity(pid_t pid, size_t size, cpu_set_t* set) {
    if (!isSelf(pid))
        return fail(ESRCH);
    if (size < sizeof *set)
        return fail(EINVAL);
    CPU_ZERO(set);
    CPU_SET(0, set);
    return 0;
}

int sched_setaffinity(pid_t pid, size_t size, const cpu_set_t* set) {
    if (!isSelf(pid))
        return fail(ESRCH);
    if (size < sizeof *set || !CPU_ISSET(0, set))
        return fail(EINVAL);
    return 0;
}

int sched_getcpu(void) {
    return 0;
}

} // extern "C"
