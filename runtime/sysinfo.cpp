// sysinfo: what the console can say of itself: its uptime, one processor,
// one process. The firmware tells no module its memory: the memory fields
// are 0, which callers read as "not known".
#include "time_base.h"

#include <errno.h>
#include <string.h>
#include <sys/sysinfo.h>

extern "C" {

int sysinfo(struct sysinfo* info) {
    if (info == nullptr) {
        errno = EFAULT;
        return -1;
    }
    memset(info, 0, sizeof *info);
    info->uptime = static_cast<long>(_monotonic_micros() / 1000000);
    info->procs = 1;
    info->mem_unit = 1;
    return 0;
}

int get_nprocs(void) {
    return 1;
}

int get_nprocs_conf(void) {
    return 1;
}

} // extern "C"
