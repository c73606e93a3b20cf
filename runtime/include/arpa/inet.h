/*
 * The module's <arpa/inet.h>: Internet addresses to text and back
 * (runtime/inet.cpp). The conversions work as on any system, network or not;
 * the byte-order macros come from <netinet/in.h>.
 */
#ifndef RUNTIME_ARPA_INET_H
#define RUNTIME_ARPA_INET_H
/* The C library's own header: its byte-order macros are <netinet/in.h>'s. */
#define __ARPA_INET_H__

#include <netinet/in.h>

#ifdef __cplusplus
extern "C" {
#endif

in_addr_t inet_addr(const char* text);
int inet_aton(const char* text, struct in_addr* address);
char* inet_ntoa(struct in_addr address);
int inet_pton(int family, const char* __restrict text, void* __restrict address);
const char* inet_ntop(int family, const void* __restrict address, char* __restrict text,
                      socklen_t size);
in_addr_t inet_network(const char* text);
struct in_addr inet_makeaddr(in_addr_t network, in_addr_t host);
in_addr_t inet_lnaof(struct in_addr address);
in_addr_t inet_netof(struct in_addr address);

#ifdef __cplusplus
}
#endif

#endif
