// What asks a Linux kernel by number or for the PC's hardware: there is no
// such kernel under the module. syscall, iopl, ioperm and vmsplice fail
// with ENOSYS, as a kernel answers a call it does not have.
#include <errno.h>
#include <fcntl.h>
#include <sys/io.h>
#include <unistd.h>

namespace {

long notBuilt() {
    errno = ENOSYS;
    return -1;
}

} // namespace

extern "C" {

long syscall(long number, ...) {
    (void)number;
    return notBuilt();
}

int iopl(int level) {
    (void)level;
    return static_cast<int>(notBuilt());
}

int ioperm(unsigned long from, unsigned long count, int on) {
    (void)from;
    (void)count;
    (void)on;
    return static_cast<int>(notBuilt());
}

ssize_t vmsplice(int fd, const struct iovec* vector, unsigned long count, unsigned int flags) {
    (void)fd;
    (void)vector;
    (void)count;
    (void)flags;
    return notBuilt();
}

} // extern "C"
