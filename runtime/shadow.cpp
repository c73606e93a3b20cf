// The password database: the console keeps none; the one user logs in
// without one. Lookups find nothing (ENOENT); parsing an entry is not built
// (ENOSYS), as nothing here has one to give.
#include <errno.h>
#include <shadow.h>

extern "C" {

struct spwd* getspnam(const char* name) {
    (void)name;
    errno = ENOENT;
    return nullptr;
}

struct spwd* getspent(void) {
    return nullptr;
}

void setspent(void) {}

void endspent(void) {}

struct spwd* sgetspent(const char* text) {
    (void)text;
    errno = ENOSYS;
    return nullptr;
}

} // extern "C"
