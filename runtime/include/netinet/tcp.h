/*
 * The module's <netinet/tcp.h>: TCP's socket options, for programs that set
 * them. There is no network to set them on (<sys/socket.h>).
 */
#ifndef RUNTIME_NETINET_TCP_H
#define RUNTIME_NETINET_TCP_H

#define TCP_NODELAY 1
#define TCP_MAXSEG 2
#define TCP_CORK 3
#define TCP_KEEPIDLE 4
#define TCP_KEEPINTVL 5
#define TCP_KEEPCNT 6

#endif
