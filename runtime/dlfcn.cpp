// Dynamic loading on a console that loads one module. The firmware's
// dl_load, dl_get_proc and dl_free take a library format of the system's
// own, which no tool builds and the module's code could not link against, so
// nothing can be loaded: dlopen fails for every file (and for the program
// itself, which keeps no table of its symbols), dlsym finds nothing, and
// dlerror says so, once, as POSIX asks.
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

namespace {

char _dl_message[160];
bool _dl_failed;

void fail(const char* format, const char* name) {
    snprintf(_dl_message, sizeof _dl_message, format, name);
    _dl_failed = true;
}

} // namespace

extern "C" {

void* dlopen(const char* file, int mode) {
    (void)mode;
    fail("%s: cannot open shared object: the console loads no code beside the module",
         file != nullptr ? file : "the program");
    return nullptr;
}

void* dlsym(void* handle, const char* name) {
    (void)handle;
    fail("%s: undefined symbol: the module keeps no table of its symbols",
         name != nullptr ? name : "");
    return nullptr;
}

// No handle was ever given out.
int dlclose(void* handle) {
    (void)handle;
    fail("%s", "dlclose: invalid handle: nothing was loaded");
    return -1;
}

char* dlerror(void) {
    if (!_dl_failed)
        return nullptr;
    _dl_failed = false;
    return _dl_message;
}

// No address lies in a loaded object: 0, as for an address outside every one.
int dladdr(const void* address, Dl_info* info) {
    (void)address;
    (void)info;
    return 0;
}

// No handle was ever given out: nothing to tell of one.
int dlinfo(void* handle, int request, void* info) {
    (void)handle;
    (void)request;
    (void)info;
    fail("%s", "dlinfo: invalid handle: nothing was loaded");
    return -1;
}

} // extern "C"
