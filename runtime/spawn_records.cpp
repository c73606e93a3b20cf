// The records posix_spawn takes: attributes and file actions are plain data,
// kept as POSIX describes them, although posix_spawn itself fails (ENOSYS,
// runtime/process.cpp). The file actions are checked as they are added
// (EBADF for a negative descriptor) and counted; with no process to apply
// them to, nothing reads them back.
#include <errno.h>
#include <signal.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>

// Init allocates attribute and file-action records with calloc, so every field starts at zero, and
// destroy frees them and nulls the caller's handle. The attribute setters and getters copy values
// in and out unchecked; only setflags rejects bits. A file-action record keeps nothing but a
// count: each add checks its descriptors, then counts, and the path, flags and mode are dropped.
// Init must come before any other call, since no call here checks the handle for null.
struct __posix_spawnattr {
    short flags;
    pid_t group;
    int policy;
    struct sched_param param;
    sigset_t defaults;
    sigset_t mask;
};

struct __posix_spawn_file_actions {
    unsigned count;
};

extern "C" {

int posix_spawnattr_init(posix_spawnattr_t* attr) {
    *attr = static_cast<posix_spawnattr_t>(calloc(1, sizeof **attr));
    // calloc zeroes the record, so a fresh attribute reads back flags 0, group 0 and policy 0
    // until these are set.
    return *attr != nullptr ? 0 : ENOMEM;
}

int posix_spawnattr_destroy(posix_spawnattr_t* attr) {
    free(*attr);
    *attr = nullptr;
    return 0;
}

int posix_spawnattr_setflags(posix_spawnattr_t* attr, short flags) {
    const short known = POSIX_SPAWN_RESETIDS | POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSCHEDPARAM |
                        POSIX_SPAWN_SETSCHEDULER | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    // A value with any bit outside the six POSIX_SPAWN flags gives EINVAL and leaves the stored
    // flags unchanged.
    if (flags & ~known)
        return EINVAL;
    (*attr)->flags = flags;
    return 0;
}

int posix_spawnattr_getflags(const posix_spawnattr_t* attr, short* flags) {
    *flags = (*attr)->flags;
    return 0;
}

int posix_spawnattr_setpgroup(posix_spawnattr_t* attr, pid_t group) {
    (*attr)->group = group;
    return 0;
}

int posix_spawnattr_getpgroup(const posix_spawnattr_t* attr, pid_t* group) {
    *group = (*attr)->group;
    return 0;
}

int posix_spawnattr_setschedparam(posix_spawnattr_t* attr, const struct sched_param* param) {
    (*attr)->param = *param;
    return 0;
}

int posix_spawnattr_getschedparam(const posix_spawnattr_t* attr, struct sched_param* param) {
    *param = (*attr)->param;
    return 0;
}

int posix_spawnattr_setschedpolicy(posix_spawnattr_t* attr, int policy) {
    (*attr)->policy = policy;
    return 0;
}

int posix_spawnattr_getschedpolicy(const posix_spawnattr_t* attr, int* policy) {
    *policy = (*attr)->policy;
    return 0;
}

int posix_spawnattr_setsigdefault(posix_spawnattr_t* attr, const sigset_t* set) {
    (*attr)->defaults = *set;
    return 0;
}

int posix_spawnattr_getsigdefault(const posix_spawnattr_t* attr, sigset_t* set) {
    *set = (*attr)->defaults;
    return 0;
}

int posix_spawnattr_setsigmask(posix_spawnattr_t* attr, const sigset_t* set) {
    (*attr)->mask = *set;
    return 0;
}

int posix_spawnattr_getsigmask(const posix_spawnattr_t* attr, sigset_t* set) {
    *set = (*attr)->mask;
    return 0;
}

int posix_spawn_file_actions_init(posix_spawn_file_actions_t* actions) {
    *actions = static_cast<posix_spawn_file_actions_t>(calloc(1, sizeof **actions));
    return *actions != nullptr ? 0 : ENOMEM;
}

int posix_spawn_file_actions_destroy(posix_spawn_file_actions_t* actions) {
    free(*actions);
    *actions = nullptr;
    return 0;
}

// All three adders end here: a negative fd returns EBADF before the count moves, so count holds
// only accepted actions.
static int added(posix_spawn_file_actions_t* actions, int fd) {
    if (fd < 0)
        return EBADF;
    ++(*actions)->count;
    return 0;
}

int posix_spawn_file_actions_addopen(posix_spawn_file_actions_t* actions, int fd,
                                     const char* path, int flags, mode_t mode) {
    (void)path;
    (void)flags;
    (void)mode;
    return added(actions, fd);
}

int posix_spawn_file_actions_adddup2(posix_spawn_file_actions_t* actions, int fd, int to) {
    // The target is checked first: adddup2 with fd 3 and to -1 gives EBADF and nothing is counted.
    return to < 0 ? EBADF : added(actions, fd);
}

int posix_spawn_file_actions_addclose(posix_spawn_file_actions_t* actions, int fd) {
    return added(actions, fd);
}

} // extern "C"
