// ftok: a key from a file's number, its device and a project byte, laid out
// as glibc lays it out, so that two programs naming one file agree.
#include <sys/ipc.h>
#include <sys/stat.h>

extern "C" key_t ftok(const char* path, int project) {
    struct stat status;
    if (stat(path, &status) != 0)
        return static_cast<key_t>(-1);
    return static_cast<key_t>((status.st_ino & 0xffff) | ((status.st_dev & 0xff) << 16) |
                              ((static_cast<unsigned>(project) & 0xff) << 24));
}
