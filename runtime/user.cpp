// The module's one user: every file is theirs and their home is the module's
// own folder. Names and numbers of <pwd.h> and <unistd.h> all answer them.
#include "runtime/file.h"
#include "runtime/system.h"

#include <errno.h>
#include <pwd.h>
#include <string.h>
#include <unistd.h>

namespace {

// The home without its last separator, as HOME is usually written.
char _user_home[_APP_PATH_SIZE];
char _user_shell[] = "";
char _user_gecos[] = "Player";
char _user_password[] = "x";
char _user_name[] = VANDRO_USER_NAME;
struct passwd _user_record;

struct passwd* record() {
    const char* folder = _module_folder();
    size_t length = strlen(folder);
    if (length > 3 && folder[length - 1] == '\\')
        --length;
    if (length >= sizeof _user_home)
        length = sizeof _user_home - 1;
    memcpy(_user_home, folder, length);
    _user_home[length] = '\0';
    _user_record.pw_name = _user_name;
    _user_record.pw_passwd = _user_password;
    _user_record.pw_uid = VANDRO_USER_ID;
    _user_record.pw_gid = VANDRO_USER_ID;
    _user_record.pw_comment = _user_gecos;
    _user_record.pw_gecos = _user_gecos;
    _user_record.pw_dir = _user_home;
    _user_record.pw_shell = _user_shell;
    return &_user_record;
}

} // namespace

extern "C" {

uid_t getuid(void) {
    return VANDRO_USER_ID;
}

uid_t geteuid(void) {
    return VANDRO_USER_ID;
}

gid_t getgid(void) {
    return VANDRO_USER_ID;
}

gid_t getegid(void) {
    return VANDRO_USER_ID;
}

// Changing to the one user is allowed, as it is for any process already
// running as that user; every other identity is refused.
static int become(unsigned id) {
    if (id == VANDRO_USER_ID)
        return 0;
    errno = EPERM;
    return -1;
}

int setuid(uid_t uid) {
    return become(uid);
}

int seteuid(uid_t uid) {
    return become(uid);
}

int setgid(gid_t gid) {
    return become(gid);
}

int setegid(gid_t gid) {
    return become(gid);
}

struct passwd* getpwuid(uid_t uid) {
    return uid == VANDRO_USER_ID ? record() : nullptr;
}

struct passwd* getpwnam(const char* name) {
    return name != nullptr && strcmp(name, VANDRO_USER_NAME) == 0 ? record() : nullptr;
}

char* getlogin(void) {
    return _user_name;
}

// The database holds the one user.
static bool _user_listed;

struct passwd* getpwent(void) {
    if (_user_listed)
        return nullptr;
    _user_listed = true;
    return record();
}

void setpwent(void) {
    _user_listed = false;
}

void endpwent(void) {
    _user_listed = false;
}

// Every string of the copy goes into the caller's buffer; ERANGE when it is
// too small, as glibc answers.
static int copyUser(struct passwd* found, struct passwd* into, char* buffer, size_t size,
                    struct passwd** result) {
    *result = nullptr;
    if (found == nullptr)
        return 0;
    const char* texts[] = {found->pw_name, found->pw_passwd, found->pw_gecos, found->pw_dir,
                           found->pw_shell};
    char* copies[5];
    size_t used = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t length = strlen(texts[i]) + 1;
        if (used + length > size)
            return ERANGE;
        copies[i] = buffer + used;
        memcpy(copies[i], texts[i], length);
        used += length;
    }
    *into = *found;
    into->pw_name = copies[0];
    into->pw_passwd = copies[1];
    into->pw_gecos = copies[2];
    into->pw_comment = copies[2];
    into->pw_dir = copies[3];
    into->pw_shell = copies[4];
    *result = into;
    return 0;
}

int getpwuid_r(uid_t uid, struct passwd* into, char* buffer, size_t size, struct passwd** result) {
    return copyUser(getpwuid(uid), into, buffer, size, result);
}

int getpwnam_r(const char* name, struct passwd* into, char* buffer, size_t size,
               struct passwd** result) {
    return copyUser(getpwnam(name), into, buffer, size, result);
}

// L_cuserid bytes, as <stdio.h> promises the caller's buffer holds.
char* cuserid(char* name) {
    static char kept[sizeof _user_name];
    char* into = name != nullptr ? name : kept;
    memcpy(into, _user_name, sizeof _user_name);
    return into;
}

// Real and effective identities together: each may stay or become the one
// user (-1 leaves it), as for setuid.
int setreuid(uid_t real, uid_t effective) {
    if ((real != static_cast<uid_t>(-1) && become(real) != 0) ||
        (effective != static_cast<uid_t>(-1) && become(effective) != 0))
        return -1;
    return 0;
}

int setregid(gid_t real, gid_t effective) {
    return setreuid(real, effective);
}

int setresuid(uid_t real, uid_t effective, uid_t saved) {
    if (setreuid(real, effective) != 0 || (saved != static_cast<uid_t>(-1) && become(saved) != 0))
        return -1;
    return 0;
}

int setresgid(gid_t real, gid_t effective, gid_t saved) {
    return setresuid(real, effective, saved);
}

int getresuid(uid_t* real, uid_t* effective, uid_t* saved) {
    *real = *effective = *saved = VANDRO_USER_ID;
    return 0;
}

int getresgid(gid_t* real, gid_t* effective, gid_t* saved) {
    *real = *effective = *saved = VANDRO_USER_ID;
    return 0;
}

const char* _user_home_folder(void) {
    return record()->pw_dir;
}

} // extern "C"
