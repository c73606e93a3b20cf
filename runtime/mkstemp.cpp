// Unique names for temporary files and folders: the template's last six
// characters (before a suffix of suffixlen characters) must be "XXXXXX";
// they become letters and digits until a name is found that does not exist,
// made with O_CREAT | O_EXCL (or mkdir) so that no other task takes it
// meanwhile. The file system folds case: only lower-case letters are used.
#include "runtime/firmware.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kXs = 6;
constexpr int kTries = 1000;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr uint32_t kLetters = sizeof kAlphabet - 1;

uint32_t _temp_state;

// The X's of the template; null with EINVAL when it has fewer than six.
char* placeholders(char* name, int suffixlen) {
    if (name == nullptr || suffixlen < 0) {
        errno = EINVAL;
        return nullptr;
    }
    size_t length = strlen(name);
    if (length < static_cast<size_t>(kXs + suffixlen)) {
        errno = EINVAL;
        return nullptr;
    }
    char* x = name + length - suffixlen - kXs;
    for (int i = 0; i < kXs; ++i)
        if (x[i] != 'X') {
            errno = EINVAL;
            return nullptr;
        }
    return x;
}

void fill(char* x) {
    // Mixed with the clock, so that two runs of a module do not try the same
    // names in the same order.
    _temp_state = (_temp_state + OSTimeGet()) * 1103515245u + 12345u;
    uint32_t bits = _temp_state ^ (_temp_state >> 15);
    for (int i = 0; i < kXs; ++i) {
        x[i] = kAlphabet[bits % kLetters];
        bits = bits / kLetters + _temp_state * 2654435761u;
    }
}

// Tries names until `make` takes one: its result, or -1 with errno set.
template <typename Make> int tryNames(char* name, int suffixlen, Make make) {
    char* x = placeholders(name, suffixlen);
    if (x == nullptr)
        return -1;
    for (int i = 0; i < kTries; ++i) {
        fill(x);
        int made = make(name);
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

extern "C" {

int mkostemps(char* name, int suffixlen, int flags) {
    if ((flags & ~(O_APPEND | O_CLOEXEC | O_SYNC | O_DSYNC)) != 0) {
        errno = EINVAL;
        return -1;
    }
    return tryNames(name, suffixlen, [flags](const char* path) {
        return open(path, O_RDWR | O_CREAT | O_EXCL | flags, 0600);
    });
}

int mkstemps(char* name, int suffixlen) {
    return mkostemps(name, suffixlen, 0);
}

int mkostemp(char* name, int flags) {
    return mkostemps(name, 0, flags);
}

int mkstemp(char* name) {
    return mkostemps(name, 0, 0);
}

char* mkdtemp(char* name) {
    int made = tryNames(name, 0, [](const char* path) { return mkdir(path, 0700); });
    return made == 0 ? name : nullptr;
}

// A name that did not exist when it was chosen; the template emptied when
// none could be found.
char* mktemp(char* name) {
    int found = tryNames(name, 0, [](const char* path) {
        struct stat info;
        if (stat(path, &info) == 0) {
            errno = EEXIST;
            return -1;
        }
        return 0;
    });
    if (found != 0 && name != nullptr)
        name[0] = '\0';
    return name;
}

} // extern "C"
