// secure_getenv is getenv, except in a program running with raised
// privileges, which a module never is.
#include <stdlib.h>

extern "C" char* secure_getenv(const char* name) {
    return getenv(name);
}
