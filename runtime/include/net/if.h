/*
 * The module's <net/if.h>: the console has no network interfaces
 * (runtime/interfaces.cpp): if_nameindex lists none, if_nametoindex finds
 * none (0, ENODEV), if_indextoname none (null, ENXIO).
 */
#ifndef _NET_IF_H
#define _NET_IF_H

#ifdef __cplusplus
extern "C" {
#endif

#define IF_NAMESIZE 16
#define IFNAMSIZ IF_NAMESIZE

struct if_nameindex {
    unsigned int if_index;
    char* if_name;
};

unsigned int if_nametoindex(const char* name);
char* if_indextoname(unsigned int index, char* name);
struct if_nameindex* if_nameindex(void);
void if_freenameindex(struct if_nameindex* list);

#ifdef __cplusplus
}
#endif

#endif
