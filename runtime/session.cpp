// Process groups and sessions of a console that runs one process: the module
// leads its own group and its own session (both numbered as its process), as
// the first process of a system does. It can neither leave them (setsid and
// setpgid: EPERM, as for any session leader) nor name another (ESRCH).
#include "runtime/system.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

namespace {

bool isSelf(pid_t pid) {
    return pid == 0 || pid == VANDRO_PROCESS_ID;
}

pid_t fail(int error) {
    errno = error;
    return -1;
}

} // namespace

extern "C" {

pid_t getpgrp(void) {
    return VANDRO_PROCESS_ID;
}

pid_t getpgid(pid_t pid) {
    return isSelf(pid) ? VANDRO_PROCESS_ID : fail(ESRCH);
}

pid_t getsid(pid_t pid) {
    return isSelf(pid) ? VANDRO_PROCESS_ID : fail(ESRCH);
}

pid_t setsid(void) {
    return fail(EPERM);
}

int setpgid(pid_t pid, pid_t group) {
    if (group < 0)
        return fail(EINVAL);
    return fail(isSelf(pid) ? EPERM : ESRCH);
}

// The module's own group is the only one: its signal goes to the module.
int killpg(pid_t group, int sig) {
    if (group < 0)
        return fail(EINVAL);
    if (!isSelf(group))
        return fail(ESRCH);
    return kill(VANDRO_PROCESS_ID, sig);
}

} // extern "C"
