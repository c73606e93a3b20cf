/*
 * The module's <netinet/in.h>: the Internet's addresses and the byte-order
 * conversions, as a desktop system names them. The console has no network
 * (<sys/socket.h>); the conversions (htons and kin, <arpa/inet.h>'s inet_*)
 * work.
 */
#ifndef RUNTIME_NETINET_IN_H
#define RUNTIME_NETINET_IN_H

#include <machine/endian.h>
#include <stdint.h>
#include <sys/socket.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Both types hold network byte order once stored in an address; a host value goes through htons or
   htonl first, so port 80 on a little-endian console is stored as the bytes 0x00 0x50, which read
   back as 0x5000. */
typedef uint16_t in_port_t;
typedef uint32_t in_addr_t;

struct in_addr {
    in_addr_t s_addr;
};

struct sockaddr_in {
    sa_family_t sin_family;
    in_port_t sin_port;
    struct in_addr sin_addr;
    /* Padding that brings sockaddr_in to the size of a generic sockaddr; callers zero it before
       filling the other fields. */
    unsigned char sin_zero[8];
};

/* The union gives three views of the same 16 bytes, reached through the s6_addr, s6_addr16 and
   s6_addr32 macros below; the 32-bit view lets the IN6_IS_ADDR tests compare four words instead of
   sixteen bytes. */
struct in6_addr {
    union {
        uint8_t __u6_addr8[16];
        uint16_t __u6_addr16[8];
        uint32_t __u6_addr32[4];
    } __in6_u;
};
#define s6_addr __in6_u.__u6_addr8
#define s6_addr16 __in6_u.__u6_addr16
#define s6_addr32 __in6_u.__u6_addr32

struct sockaddr_in6 {
    sa_family_t sin6_family;
    in_port_t sin6_port;
    uint32_t sin6_flowinfo;
    struct in6_addr sin6_addr;
    uint32_t sin6_scope_id;
};

struct ip_mreq {
    struct in_addr imr_multiaddr;
    struct in_addr imr_interface;
};

struct ipv6_mreq {
    struct in6_addr ipv6mr_multiaddr;
    unsigned int ipv6mr_interface;
};

extern const struct in6_addr in6addr_any;
extern const struct in6_addr in6addr_loopback;
/* Three levels of braces fill the struct, its union and the union's first member, the byte array;
   the loopback address ::1 is fifteen zero bytes and a final 1. */
#define IN6ADDR_ANY_INIT {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}
#define IN6ADDR_LOOPBACK_INIT {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}}

/* These are host-order values and need htonl before going into s_addr; INADDR_NONE and
   INADDR_BROADCAST share the value 0xffffffff. */
#define INADDR_ANY ((in_addr_t)0x00000000)
#define INADDR_BROADCAST ((in_addr_t)0xffffffff)
#define INADDR_NONE ((in_addr_t)0xffffffff)
#define INADDR_LOOPBACK ((in_addr_t)0x7f000001)

#define INET_ADDRSTRLEN 16
#define INET6_ADDRSTRLEN 46

#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_IPV6 41
#define IPPROTO_ICMPV6 58
#define IPPROTO_RAW 255

#define IP_TOS 1
#define IP_TTL 2
#define IP_MULTICAST_IF 32
#define IP_MULTICAST_TTL 33
#define IP_MULTICAST_LOOP 34
#define IP_ADD_MEMBERSHIP 35
#define IP_DROP_MEMBERSHIP 36
#define IPV6_UNICAST_HOPS 16
#define IPV6_MULTICAST_IF 17
#define IPV6_MULTICAST_HOPS 18
#define IPV6_MULTICAST_LOOP 19
#define IPV6_JOIN_GROUP 20
#define IPV6_LEAVE_GROUP 21
#define IPV6_V6ONLY 26

#define IN_CLASSA(a) ((((in_addr_t)(a)) & 0x80000000) == 0)
#define IN_CLASSB(a) ((((in_addr_t)(a)) & 0xc0000000) == 0x80000000)
#define IN_CLASSC(a) ((((in_addr_t)(a)) & 0xe0000000) == 0xc0000000)
#define IN_MULTICAST(a) ((((in_addr_t)(a)) & 0xf0000000) == 0xe0000000)
#define IN_LOOPBACKNET 127

/* The words of s6_addr32 hold network-order bytes, so a host constant such as 1 is compared
   through htonl; htonl is defined further down, which works because a macro expands only where it
   is used. */
#define IN6_IS_ADDR_UNSPECIFIED(a) \
    ((a)->s6_addr32[0] == 0 && (a)->s6_addr32[1] == 0 && (a)->s6_addr32[2] == 0 && \
     (a)->s6_addr32[3] == 0)
#define IN6_IS_ADDR_LOOPBACK(a) \
    ((a)->s6_addr32[0] == 0 && (a)->s6_addr32[1] == 0 && (a)->s6_addr32[2] == 0 && \
     (a)->s6_addr32[3] == htonl(1))
#define IN6_IS_ADDR_MULTICAST(a) ((a)->s6_addr[0] == 0xff)
#define IN6_IS_ADDR_V4MAPPED(a) \
    ((a)->s6_addr32[0] == 0 && (a)->s6_addr32[1] == 0 && (a)->s6_addr32[2] == htonl(0xffff))

/* The byte order of the network (big-endian) from and to the console's. */
#ifndef htons
#if _BYTE_ORDER == _LITTLE_ENDIAN
#define htonl(x) __bswap32(x)
/* On a little-endian console each conversion swaps the bytes and is its own inverse:
   htons(0x1F90), port 8080, gives 0x901F, and ntohs turns it back. */
#define htons(x) __bswap16(x)
#define ntohl(x) __bswap32(x)
#define ntohs(x) __bswap16(x)
#else
/* On a big-endian console host order already is network order, so only the cast to the field's
   width is left. */
#define htonl(x) ((uint32_t)(x))
#define htons(x) ((uint16_t)(x))
#define ntohl(x) ((uint32_t)(x))
#define ntohs(x) ((uint16_t)(x))
#endif
#endif

#ifdef __cplusplus
}
#endif

#endif
