// A desktop C library reads and sets errno through the address of the calling
// thread's copy. The module has one copy: the C library's.
#include <errno.h>

extern "C" int* __errno_location(void) {
    return &errno;
}
