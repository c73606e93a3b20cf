// Memory shared between processes, on a console that runs one process:
// System V's shared memory and POSIX's named shared memory objects fail with
// ENOSYS, as on a system built without them.
#include <errno.h>
#include <sys/shm.h>
#include <sys/types.h>

namespace {

int unsupported() {
    errno = ENOSYS;
    return -1;
}

} // namespace

extern "C" {

int shmget(key_t key, size_t size, int flags) {
    (void)key;
    (void)size;
    (void)flags;
    return unsupported();
}

void* shmat(int id, const void* address, int flags) {
    (void)id;
    (void)address;
    (void)flags;
    unsupported();
    return reinterpret_cast<void*>(-1);
}

int shmdt(const void* address) {
    (void)address;
    return unsupported();
}

int shmctl(int id, int command, struct shmid_ds* record) {
    (void)id;
    (void)command;
    (void)record;
    return unsupported();
}

// <sys/mman.h> declares them.
int shm_open(const char* name, int flags, mode_t mode) {
    (void)name;
    (void)flags;
    (void)mode;
    return unsupported();
}

int shm_unlink(const char* name) {
    (void)name;
    return unsupported();
}

} // extern "C"
