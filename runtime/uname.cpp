// The system's names: uname and gethostname.
#include "runtime/system.h"

#include <errno.h>
#include <string.h>
#include <sys/utsname.h>
#include <unistd.h>

extern "C" {

int uname(struct utsname* name) {
    if (name == nullptr) {
        errno = EFAULT;
        return -1;
    }
    // Every field is zeroed first, so the bytes past each copied name are zero as well.
    memset(name, 0, sizeof *name);
    strcpy(name->sysname, "Vandro");
    strcpy(name->nodename, VANDRO_HOST_NAME);
    strcpy(name->release, "1.0");
    strcpy(name->version, "uC/OS-II");
    strcpy(name->machine, "armv5tej");
    return 0;
}

int gethostname(char* name, size_t length) {
    if (name == nullptr) {
        errno = EFAULT;
        return -1;
    }
    // sizeof on the host name's string literal counts its terminating NUL, so the buffer must hold
    // the name and that terminator, which the copy below writes too.
    if (length < sizeof VANDRO_HOST_NAME) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(name, VANDRO_HOST_NAME, sizeof VANDRO_HOST_NAME);
    return 0;
}

} // extern "C"
