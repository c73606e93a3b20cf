// The group database: the module's one user belongs to one group, of the
// same name and number (runtime/user.cpp). Changing the supplementary groups
// needs a privilege the user lacks.
#include "runtime/system.h"

#include <errno.h>
#include <grp.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

namespace {

// Writable arrays, since struct group holds char*; the single record is shared by getgrgid,
// getgrnam and getgrent.
char _group_name[] = VANDRO_USER_NAME;
char _group_password[] = "x";
char* _group_members[] = {_group_name, nullptr};
struct group _group_record = {_group_name, _group_password, VANDRO_USER_ID, _group_members};
bool _group_listed;

} // namespace

extern "C" {

struct group* getgrgid(gid_t gid) {
    return gid == VANDRO_USER_ID ? &_group_record : nullptr;
}

struct group* getgrnam(const char* name) {
    return name != nullptr && strcmp(name, VANDRO_USER_NAME) == 0 ? &_group_record : nullptr;
}

// Every string of the copy goes into the caller's buffer.
static int copyGroup(struct group* found, struct group* into, char* buffer, size_t size,
                     struct group** result) {
    *result = nullptr;
    // No such group gives 0 with *result null, not an error.
    if (found == nullptr)
        return 0;
    const size_t name = strlen(found->gr_name) + 1;
    const size_t password = strlen(found->gr_passwd) + 1;
    const size_t pointers = 2 * sizeof(char*);
    // Padding that puts the member array on a pointer boundary: with 8-byte pointers and a buffer
    // address ending in 5, align is 3, then 16 bytes of pointers, then the name and password.
    const size_t align = (-reinterpret_cast<uintptr_t>(buffer)) % sizeof(char*);
    if (size < align + pointers + name + password)
        return ERANGE;
    char** members = reinterpret_cast<char**>(buffer + align);
    char* text = buffer + align + pointers;
    memcpy(text, found->gr_name, name);
    memcpy(text + name, found->gr_passwd, password);
    // The group's one member is its own name, pointing at the copied text.
    members[0] = text;
    members[1] = nullptr;
    into->gr_name = text;
    into->gr_passwd = text + name;
    into->gr_gid = found->gr_gid;
    into->gr_mem = members;
    *result = into;
    return 0;
}

int getgrgid_r(gid_t gid, struct group* into, char* buffer, size_t size, struct group** result) {
    return copyGroup(getgrgid(gid), into, buffer, size, result);
}

int getgrnam_r(const char* name, struct group* into, char* buffer, size_t size,
               struct group** result) {
    return copyGroup(getgrnam(name), into, buffer, size, result);
}

// The record is given once; later calls return null until setgrent or endgrent.
struct group* getgrent(void) {
    if (_group_listed)
        return nullptr;
    _group_listed = true;
    return &_group_record;
}

void setgrent(void) {
    _group_listed = false;
}

void endgrent(void) {
    _group_listed = false;
}

int getgroups(int size, gid_t list[]) {
    // A size of 0 asks only for the count, without touching list.
    if (size == 0)
        return 1;
    if (size < 0 || list == nullptr) {
        errno = EINVAL;
        return -1;
    }
    list[0] = VANDRO_USER_ID;
    return 1;
}

int setgroups(int size, const gid_t* list) {
    (void)size;
    (void)list;
    errno = EPERM;
    return -1;
}

int initgroups(const char* user, gid_t group) {
    (void)user;
    (void)group;
    errno = EPERM;
    return -1;
}

} // extern "C"
