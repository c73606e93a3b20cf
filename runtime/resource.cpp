// Resource limits and priorities. The module is the console's one program:
// its limits are the machine's (none set, RLIM_INFINITY) and can be lowered
// in the record but never raised past that; priorities are the one priority
// the runtime runs tasks at, 0.
#include <errno.h>
#include <string.h>
#include <sys/resource.h>
#include <stdint.h>
#include <unistd.h>

namespace {

struct rlimit _limits[RLIM_NLIMITS];
bool _limits_set;

void fillLimits() {
    if (_limits_set)
        return;
    _limits_set = true;
    for (struct rlimit& limit : _limits)
        limit.rlim_cur = limit.rlim_max = RLIM_INFINITY;
}

} // namespace

extern "C" {

int getrlimit(int resource, struct rlimit* limit) {
    if (resource < 0 || resource >= RLIM_NLIMITS || limit == nullptr) {
        errno = EINVAL;
        return -1;
    }
    fillLimits();
    *limit = _limits[resource];
    return 0;
}

int setrlimit(int resource, const struct rlimit* limit) {
    if (resource < 0 || resource >= RLIM_NLIMITS || limit == nullptr ||
        limit->rlim_cur > limit->rlim_max) {
        errno = EINVAL;
        return -1;
    }
    fillLimits();
    if (limit->rlim_max > _limits[resource].rlim_max) {
        errno = EPERM;
        return -1;
    }
    _limits[resource] = *limit;
    return 0;
}

// Raising the priority (a lower value) needs a privilege the one user lacks
// (EACCES); lowering it is refused too (EPERM): every task runs at one.
int getpriority(int which, id_t who) {
    if (which != PRIO_PROCESS && which != PRIO_PGRP && which != PRIO_USER) {
        errno = EINVAL;
        return -1;
    }
    (void)who;
    return 0;
}

int setpriority(int which, id_t who, int value) {
    if (getpriority(which, who) != 0)
        return -1;
    if (value == 0)
        return 0;
    errno = value < 0 ? EACCES : EPERM;
    return -1;
}

int nice(int increment) {
    if (increment == 0)
        return 0;
    errno = EPERM;
    return -1;
}

} // extern "C"

#include "time_base.h"

// The kernel does not count a task's time (as times): the module's user time
// is all the time that passed; it has no children and no system time.
extern "C" int getrusage(int who, struct rusage* usage) {
    if (usage == nullptr || (who != RUSAGE_SELF && who != RUSAGE_CHILDREN && who != RUSAGE_THREAD)) {
        errno = EINVAL;
        return -1;
    }
    memset(usage, 0, sizeof *usage);
    if (who != RUSAGE_CHILDREN) {
        const uint64_t micros = _monotonic_micros();
        usage->ru_utime.tv_sec = static_cast<time_t>(micros / 1000000);
        usage->ru_utime.tv_usec = static_cast<suseconds_t>(micros % 1000000);
    }
    return 0;
}
