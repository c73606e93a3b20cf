// The console has no network and so no interfaces. getifaddrs fails with
// ENOSYS, as on a system without them; the name index is an empty list,
// which is what a machine without interfaces truly has.
#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <stdlib.h>

extern "C" {

int getifaddrs(struct ifaddrs** list) {
    *list = nullptr;
    errno = ENOSYS;
    return -1;
}

void freeifaddrs(struct ifaddrs* list) {
    (void)list;
}

unsigned int if_nametoindex(const char* name) {
    (void)name;
    errno = ENODEV;
    return 0;
}

char* if_indextoname(unsigned int index, char* name) {
    (void)index;
    (void)name;
    errno = ENXIO;
    return nullptr;
}

// The list's end alone: index 0 with no name.
struct if_nameindex* if_nameindex(void) {
    struct if_nameindex* list = static_cast<struct if_nameindex*>(calloc(1, sizeof *list));
    if (list == nullptr)
        errno = ENOBUFS;
    return list;
}

void if_freenameindex(struct if_nameindex* list) {
    free(list);
}

} // extern "C"
