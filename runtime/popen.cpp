// popen needs a shell in another process, which the console cannot start:
// it fails with ENOSYS. No stream therefore comes from popen, and pclose of
// any stream answers ECHILD (no child to wait for) and leaves it open.
#include <errno.h>
#include <stdio.h>

extern "C" {

FILE* popen(const char* command, const char* mode) {
    (void)command;
    (void)mode;
    errno = ENOSYS;
    return nullptr;
}

int pclose(FILE* stream) {
    (void)stream;
    errno = ECHILD;
    return -1;
}

} // extern "C"
