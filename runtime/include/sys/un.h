/*
 * The module's <sys/un.h>: the local sockets' address. There are no sockets
 * on the console (<sys/socket.h>).
 */
#ifndef RUNTIME_SYS_UN_H
#define RUNTIME_SYS_UN_H

#include <sys/socket.h>

struct sockaddr_un {
    sa_family_t sun_family;
    char sun_path[108];
};

#endif
