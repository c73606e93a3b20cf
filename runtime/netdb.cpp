// Name and service lookup on a console without a network: no resolver, no
// hosts file, no services file. What needs no lookup is answered as any
// system answers it: getaddrinfo of a numeric IPv4 address (or of no host:
// the wildcard address with AI_PASSIVE, the loopback one without) and a
// numeric port; getnameinfo as numbers; gethostbyname of a dotted address.
// Everything else is not found.
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" int h_errno;
int h_errno;

namespace {

// One answer of getaddrinfo and the address it points to, in one block.
struct Answer {
    struct addrinfo info;
    struct sockaddr_in address;
};

bool numericPort(const char* service, uint16_t* port) {
    if (service == nullptr || service[0] == '\0') {
        *port = 0;
        return service == nullptr;
    }
    unsigned long value = 0;
    for (const char* at = service; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9')
            return false;
        value = value * 10 + (*at - '0');
        if (value > 65535)
            return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

struct addrinfo* answer(int socktype, int protocol, in_addr_t address, uint16_t port) {
    auto* block = static_cast<Answer*>(calloc(1, sizeof(Answer)));
    if (block == nullptr)
        return nullptr;
    block->address.sin_family = AF_INET;
    block->address.sin_port = htons(port);
    block->address.sin_addr.s_addr = address;
    block->info.ai_family = AF_INET;
    block->info.ai_socktype = socktype;
    block->info.ai_protocol = protocol;
    block->info.ai_addrlen = sizeof block->address;
    block->info.ai_addr = reinterpret_cast<struct sockaddr*>(&block->address);
    return &block->info;
}

// The host entry of gethostbyname, for a dotted address.
struct HostEntry {
    struct hostent entry;
    char name[INET_ADDRSTRLEN];
    char* aliases[1];
    struct in_addr address;
    char* addresses[2];
};
HostEntry _netdb_host;

struct hostent* hostFor(struct in_addr address) {
    HostEntry& h = _netdb_host;
    memset(&h, 0, sizeof h);
    inet_ntop(AF_INET, &address, h.name, sizeof h.name);
    h.address = address;
    h.addresses[0] = reinterpret_cast<char*>(&h.address);
    h.entry.h_name = h.name;
    h.entry.h_aliases = h.aliases;
    h.entry.h_addrtype = AF_INET;
    h.entry.h_length = sizeof h.address;
    h.entry.h_addr_list = h.addresses;
    return &h.entry;
}

} // namespace

extern "C" {

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                struct addrinfo** result) {
    struct addrinfo none = {};
    const struct addrinfo& h = hints != nullptr ? *hints : none;
    if (node == nullptr && service == nullptr)
        return EAI_NONAME;
    if (h.ai_family != AF_UNSPEC && h.ai_family != AF_INET && h.ai_family != AF_INET6)
        return EAI_FAMILY;
    if (h.ai_socktype != 0 && h.ai_socktype != SOCK_STREAM && h.ai_socktype != SOCK_DGRAM &&
        h.ai_socktype != SOCK_RAW)
        return EAI_SOCKTYPE;
    uint16_t port;
    if (!numericPort(service, &port))
        // Without a services file a name is no service; digits out of range
        // neither.
        return EAI_SERVICE;
    in_addr_t address;
    if (node == nullptr) {
        address = htonl((h.ai_flags & AI_PASSIVE) != 0 ? INADDR_ANY : INADDR_LOOPBACK);
    } else {
        struct in_addr parsed;
        if (!inet_aton(node, &parsed))
            return EAI_NONAME;
        address = parsed.s_addr;
    }
    // An IPv4 address only: for IPv6 alone there is none.
    if (h.ai_family == AF_INET6)
        return EAI_NONAME;
    // Each socket type asked, or the two a desktop system lists for none.
    struct addrinfo* first = nullptr;
    struct addrinfo** link = &first;
    static const int kTypes[][2] = {
        {SOCK_STREAM, IPPROTO_TCP}, {SOCK_DGRAM, IPPROTO_UDP}, {SOCK_RAW, 0}};
    for (const auto& type : kTypes) {
        if (h.ai_socktype == 0 ? type[0] == SOCK_RAW : h.ai_socktype != type[0])
            continue;
        struct addrinfo* one =
            answer(type[0], h.ai_protocol != 0 ? h.ai_protocol : type[1], address, port);
        if (one == nullptr) {
            freeaddrinfo(first);
            return EAI_MEMORY;
        }
        *link = one;
        link = &one->ai_next;
    }
    *result = first;
    return 0;
}

void freeaddrinfo(struct addrinfo* list) {
    while (list != nullptr) {
        struct addrinfo* next = list->ai_next;
        free(list);
        list = next;
    }
}

const char* gai_strerror(int code) {
    switch (code) {
    case 0:
        return "Success";
    case EAI_BADFLAGS:
        return "Bad value for ai_flags";
    case EAI_NONAME:
        return "Name or service not known";
    case EAI_AGAIN:
        return "Temporary failure in name resolution";
    case EAI_FAIL:
        return "Non-recoverable failure in name resolution";
    case EAI_NODATA:
        return "No address associated with hostname";
    case EAI_FAMILY:
        return "ai_family not supported";
    case EAI_SOCKTYPE:
        return "ai_socktype not supported";
    case EAI_SERVICE:
        return "Servname not supported for ai_socktype";
    case EAI_ADDRFAMILY:
        return "Address family for hostname not supported";
    case EAI_MEMORY:
        return "Memory allocation failure";
    case EAI_SYSTEM:
        return "System error";
    case EAI_OVERFLOW:
        return "Argument buffer overflow";
    default:
        return "Unknown error";
    }
}

// Numbers only: there is no name to give an address or a port.
int getnameinfo(const struct sockaddr* address, socklen_t length, char* host, socklen_t hostLength,
                char* service, socklen_t serviceLength, int flags) {
    if (address == nullptr || address->sa_family != AF_INET)
        return EAI_FAMILY;
    if (length < sizeof(struct sockaddr_in))
        return EAI_FAMILY;
    const auto* in = reinterpret_cast<const struct sockaddr_in*>(address);
    if (host != nullptr && hostLength > 0) {
        if ((flags & NI_NAMEREQD) != 0)
            return EAI_NONAME;
        if (inet_ntop(AF_INET, &in->sin_addr, host, hostLength) == nullptr)
            return EAI_OVERFLOW;
    }
    if (service != nullptr && serviceLength > 0) {
        int written = snprintf(service, serviceLength, "%u", ntohs(in->sin_port));
        if (written < 0 || static_cast<socklen_t>(written) >= serviceLength)
            return EAI_OVERFLOW;
    }
    return 0;
}

struct hostent* gethostbyname(const char* name) {
    return gethostbyname2(name, AF_INET);
}

struct hostent* gethostbyname2(const char* name, int family) {
    struct in_addr address;
    if (family == AF_INET && name != nullptr && inet_aton(name, &address))
        return hostFor(address);
    h_errno = HOST_NOT_FOUND;
    return nullptr;
}

struct hostent* gethostbyaddr(const void* address, socklen_t length, int family) {
    (void)address;
    (void)length;
    (void)family;
    h_errno = HOST_NOT_FOUND;
    return nullptr;
}

// No hosts file: its list is empty.
void sethostent(int stayOpen) {
    (void)stayOpen;
}

void endhostent(void) {}

struct hostent* gethostent(void) {
    return nullptr;
}

struct servent* getservbyname(const char* name, const char* protocol) {
    (void)name;
    (void)protocol;
    return nullptr;
}

struct servent* getservbyport(int port, const char* protocol) {
    (void)port;
    (void)protocol;
    return nullptr;
}

struct protoent* getprotobyname(const char* name) {
    (void)name;
    return nullptr;
}

struct protoent* getprotobynumber(int protocol) {
    (void)protocol;
    return nullptr;
}

const char* hstrerror(int code) {
    switch (code) {
    case 0:
        return "Resolver Error 0 (no error)";
    case HOST_NOT_FOUND:
        return "Unknown host";
    case TRY_AGAIN:
        return "Host name lookup failure";
    case NO_RECOVERY:
        return "Unknown server error";
    case NO_DATA:
        return "No address associated with name";
    default:
        return "Unknown resolver error";
    }
}

void herror(const char* message) {
    if (message != nullptr && message[0] != '\0')
        fprintf(stderr, "%s: %s\n", message, hstrerror(h_errno));
    else
        fprintf(stderr, "%s\n", hstrerror(h_errno));
}

} // extern "C"
