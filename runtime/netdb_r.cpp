// gethostbyname_r and gethostbyaddr_r: gethostbyname's answer (a dotted
// address alone, as there is no network and no hosts file) copied into the
// caller's buffer. ERANGE when it is too small, as glibc asks for a larger
// one; ENOENT with a null result and the lookup's h_errno when not found.
#include <errno.h>
#include <netdb.h>
#include <stdint.h>
#include <string.h>

namespace {

int copyHost(const struct hostent* found, struct hostent* into, char* buffer, size_t size,
             struct hostent** result, int* error) {
    *result = nullptr;
    if (found == nullptr) {
        *error = h_errno;
        return ENOENT;
    }
    const size_t align = (-reinterpret_cast<uintptr_t>(buffer)) % sizeof(char*);
    const size_t pointers = 3 * sizeof(char*);
    const size_t name = strlen(found->h_name) + 1;
    const size_t length = static_cast<size_t>(found->h_length);
    if (size < align + pointers + length + name) {
        *error = NETDB_INTERNAL;
        return ERANGE;
    }
    char** list = reinterpret_cast<char**>(buffer + align);
    char* address = buffer + align + pointers;
    char* text = address + length;
    memcpy(address, found->h_addr_list[0], length);
    memcpy(text, found->h_name, name);
    list[0] = address; // the addresses: one, then the end
    list[1] = nullptr;
    list[2] = nullptr; // the aliases: none
    into->h_name = text;
    into->h_aliases = &list[2];
    into->h_addrtype = found->h_addrtype;
    into->h_length = found->h_length;
    into->h_addr_list = list;
    *result = into;
    *error = 0;
    return 0;
}

} // namespace

extern "C" {

int gethostbyname_r(const char* name, struct hostent* into, char* buffer, size_t size,
                    struct hostent** result, int* error) {
    return copyHost(gethostbyname(name), into, buffer, size, result, error);
}

int gethostbyname2_r(const char* name, int family, struct hostent* into, char* buffer,
                     size_t size, struct hostent** result, int* error) {
    return copyHost(gethostbyname2(name, family), into, buffer, size, result, error);
}

int gethostbyaddr_r(const void* address, socklen_t length, int family, struct hostent* into,
                    char* buffer, size_t size, struct hostent** result, int* error) {
    return copyHost(gethostbyaddr(address, length, family), into, buffer, size, result, error);
}

} // extern "C"
