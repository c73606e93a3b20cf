// What a program may ask of mapped memory besides mapping it: protections,
// advice and locks. This CPU has no memory protection and no paging: every
// page can be read, written and run, and stays in memory.
#include "mman_internal.h"

#include <errno.h>
#include <sys/mman.h>

namespace {

int fail(int error) {
    errno = error;
    return -1;
}

constexpr int kProtections = PROT_READ | PROT_WRITE | PROT_EXEC;

} // namespace

extern "C" {

// Access wider than asked for is allowed, so any request that keeps write
// access holds already. One that takes it away (read-only, or none) could
// not be enforced, and is refused rather than pretended.
int mprotect(void* addr, size_t length, int prot) {
    if ((prot & ~kProtections) != 0)
        return fail(EINVAL);
    const int error = _mman_check(addr, length);
    if (error != 0)
        return fail(error);
    return (prot & PROT_WRITE) != 0 || length == 0 ? 0 : fail(ENOTSUP);
}

// Hints change nothing here but MADV_DONTNEED, which on the systems that
// have madvise gives private anonymous pages back as zeroes.
int madvise(void* addr, size_t length, int advice) {
    int error;
    switch (advice) {
    case MADV_NORMAL:
    case MADV_RANDOM:
    case MADV_SEQUENTIAL:
    case MADV_WILLNEED:
        error = _mman_check(addr, length);
        break;
    case MADV_DONTNEED:
        error = _mman_discard(addr, length);
        break;
    default:
        error = EINVAL;
    }
    return error == 0 ? 0 : fail(error);
}

// POSIX's advice never changes what the memory holds.
int posix_madvise(void* addr, size_t length, int advice) {
    if (advice < POSIX_MADV_NORMAL || advice > POSIX_MADV_DONTNEED)
        return EINVAL;
    return _mman_check(addr, length);
}

int mlock(const void* addr, size_t length) {
    (void)addr;
    (void)length;
    return 0;
}

int munlock(const void* addr, size_t length) {
    (void)addr;
    (void)length;
    return 0;
}

int mlockall(int flags) {
    if (flags == 0 || (flags & ~(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT)) != 0)
        return fail(EINVAL);
    return 0;
}

int munlockall(void) {
    return 0;
}

} // extern "C"
