/*
 * The module's <netdb.h>: name and service lookup without a network
 * (runtime/netdb.cpp). There is no resolver, no hosts file and no services
 * file: a host name is not found (getaddrinfo: EAI_NONAME; gethostbyname:
 * NULL with h_errno HOST_NOT_FOUND), a service name neither (EAI_SERVICE).
 * What needs no lookup works: getaddrinfo of a numeric IPv4 address or of
 * no host at all, with a numeric port, and getnameinfo with NI_NUMERICHOST
 * and NI_NUMERICSERV.
 */
#ifndef RUNTIME_NETDB_H
#define RUNTIME_NETDB_H

#include <netinet/in.h>
#include <sys/socket.h>

#ifdef __cplusplus
extern "C" {
#endif

struct hostent {
    char* h_name;
    char** h_aliases;
    int h_addrtype;
    int h_length;
    char** h_addr_list;
};
#define h_addr h_addr_list[0]

struct servent {
    char* s_name;
    char** s_aliases;
    int s_port;
    char* s_proto;
};

struct protoent {
    char* p_name;
    char** p_aliases;
    int p_proto;
};

struct addrinfo {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    socklen_t ai_addrlen;
    struct sockaddr* ai_addr;
    char* ai_canonname;
    struct addrinfo* ai_next;
};

#define AI_PASSIVE 0x0001
#define AI_CANONNAME 0x0002
#define AI_NUMERICHOST 0x0004
#define AI_V4MAPPED 0x0008
#define AI_ALL 0x0010
#define AI_ADDRCONFIG 0x0020
#define AI_NUMERICSERV 0x0400

#define NI_NUMERICHOST 1
#define NI_NUMERICSERV 2
#define NI_NOFQDN 4
#define NI_NAMEREQD 8
#define NI_DGRAM 16
#define NI_MAXHOST 1025
#define NI_MAXSERV 32

#define EAI_BADFLAGS (-1)
#define EAI_NONAME (-2)
#define EAI_AGAIN (-3)
#define EAI_FAIL (-4)
#define EAI_NODATA (-5)
#define EAI_FAMILY (-6)
#define EAI_SOCKTYPE (-7)
#define EAI_SERVICE (-8)
#define EAI_ADDRFAMILY (-9)
#define EAI_MEMORY (-10)
#define EAI_SYSTEM (-11)
#define EAI_OVERFLOW (-12)

#define NETDB_INTERNAL (-1)
#define HOST_NOT_FOUND 1
#define TRY_AGAIN 2
#define NO_RECOVERY 3
#define NO_DATA 4
#define NO_ADDRESS NO_DATA

extern int h_errno;

int getaddrinfo(const char* __restrict node, const char* __restrict service,
                const struct addrinfo* __restrict hints, struct addrinfo** __restrict result);
void freeaddrinfo(struct addrinfo* list);
const char* gai_strerror(int code);
int getnameinfo(const struct sockaddr* __restrict address, socklen_t length,
                char* __restrict host, socklen_t hostLength, char* __restrict service,
                socklen_t serviceLength, int flags);

struct hostent* gethostbyname(const char* name);
struct hostent* gethostbyname2(const char* name, int family);
struct hostent* gethostbyaddr(const void* address, socklen_t length, int family);
/* The same answers in the caller's buffer (runtime/netdb_r.cpp). */
int gethostbyname_r(const char* __restrict name, struct hostent* __restrict into,
                    char* __restrict buffer, size_t size, struct hostent** __restrict result,
                    int* __restrict error);
int gethostbyname2_r(const char* __restrict name, int family, struct hostent* __restrict into,
                     char* __restrict buffer, size_t size, struct hostent** __restrict result,
                     int* __restrict error);
int gethostbyaddr_r(const void* __restrict address, socklen_t length, int family,
                    struct hostent* __restrict into, char* __restrict buffer, size_t size,
                    struct hostent** __restrict result, int* __restrict error);
struct servent* getservbyname(const char* name, const char* protocol);
struct servent* getservbyport(int port, const char* protocol);
struct protoent* getprotobyname(const char* name);
struct protoent* getprotobynumber(int protocol);
void sethostent(int stayOpen);
void endhostent(void);
struct hostent* gethostent(void);
const char* hstrerror(int code);
void herror(const char* message);

#ifdef __cplusplus
}
#endif

#endif
