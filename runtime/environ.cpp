// The environment: picolibc's list (environ) and its functions, which the
// runtime fills on first use with the one user's HOME, USER and LOGNAME, so
// that a program finds its home wherever it first looks.
#include "runtime/system.h"

#include <stdlib.h>
#include <unistd.h>

extern "C" {
// picolibc's own, renamed in the module's copy of it (runtime/libc.names).
char* __picolibc_getenv(const char* name);
int __picolibc_setenv(const char* name, const char* value, int overwrite);
int __picolibc_unsetenv(const char* name);
int __picolibc_putenv(char* text);
}

namespace {

bool _environ_filled;

void fill() {
    if (_environ_filled)
        return;
    _environ_filled = true;
    __picolibc_setenv("HOME", _user_home_folder(), 0);
    __picolibc_setenv("USER", VANDRO_USER_NAME, 0);
    __picolibc_setenv("LOGNAME", VANDRO_USER_NAME, 0);
}

} // namespace

extern "C" {

char* getenv(const char* name) {
    fill();
    return __picolibc_getenv(name);
}

int setenv(const char* name, const char* value, int overwrite) {
    fill();
    return __picolibc_setenv(name, value, overwrite);
}

int unsetenv(const char* name) {
    fill();
    return __picolibc_unsetenv(name);
}

int putenv(char* text) {
    fill();
    return __picolibc_putenv(text);
}

// Every variable removed, HOME and the user's names too; environ is then
// empty, as glibc leaves it (a null list).
int clearenv(void) {
    fill();
    while (environ != nullptr && environ[0] != nullptr) {
        char name[256];
        const char* entry = environ[0];
        size_t length = 0;
        while (entry[length] != '\0' && entry[length] != '=' && length + 1 < sizeof name) {
            name[length] = entry[length];
            ++length;
        }
        name[length] = '\0';
        // A name too long for the copy would stay: stop there.
        if (__picolibc_unsetenv(name) != 0 || environ[0] == entry)
            return -1;
    }
    return 0;
}

} // extern "C"
