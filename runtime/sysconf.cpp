// sysconf: the console's limits as a program asks for them. A name whose
// limit the console does not fix (the lengths of user and group records,
// links to follow) gives -1 with errno unchanged, as POSIX has it for "no
// limit"; a name it does not know gives -1 with EINVAL.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

namespace {

constexpr long kTicksPerSecond = 100; // the kernel's tick is 10 ms
constexpr long kPageSize = 4096;
constexpr long kDescriptors = 64; // select's sets hold no more
constexpr long kNoLimit = -1;

} // namespace

extern "C" long sysconf(int name) {
    switch (name) {
    case _SC_ARG_MAX:
        return ARG_MAX;
    case _SC_CHILD_MAX:
        return 1; // the module is the one process, and fork fails
    case _SC_CLK_TCK:
        return kTicksPerSecond;
    case _SC_NGROUPS_MAX:
        return 0;
    case _SC_OPEN_MAX:
        return kDescriptors;
    case _SC_STREAM_MAX:
        return FOPEN_MAX;
    case _SC_PAGESIZE:
        return kPageSize;
    case _SC_NPROCESSORS_CONF:
    case _SC_NPROCESSORS_ONLN:
        return 1;
    case _SC_VERSION:
        return 200809L;
    case _SC_LINE_MAX:
        return 2048;
    case _SC_HOST_NAME_MAX:
    case _SC_LOGIN_NAME_MAX:
    case _SC_TTY_NAME_MAX:
        return 255;
    case _SC_TZNAME_MAX:
        return 6;
    case _SC_IOV_MAX:
        return 16;
    case _SC_JOB_CONTROL:
    case _SC_SAVED_IDS:
        return kNoLimit; // options the console does not have
    case _SC_GETPW_R_SIZE_MAX:
    case _SC_GETGR_R_SIZE_MAX:
    case _SC_SYMLOOP_MAX:
    case _SC_ATEXIT_MAX:
        return kNoLimit;
    default:
        errno = EINVAL;
        return -1;
    }
}
