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

const char* _user_home_folder(void) {
    return record()->pw_dir;
}

} // extern "C"
