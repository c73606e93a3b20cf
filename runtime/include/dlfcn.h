/*
 * The module's <dlfcn.h>: the console runs one statically linked module and
 * loads no other code: dlopen fails for every file, and for the program
 * itself, which has no table of symbols to look in; dlsym finds nothing;
 * dlerror then says why (runtime/dlfcn.cpp).
 */
#ifndef RUNTIME_DLFCN_H
#define RUNTIME_DLFCN_H

#ifdef __cplusplus
extern "C" {
#endif

#define RTLD_LAZY 0x0001
#define RTLD_NOW 0x0002
#define RTLD_NOLOAD 0x0004
#define RTLD_LOCAL 0
#define RTLD_GLOBAL 0x0100
#define RTLD_NODELETE 0x1000
#define RTLD_DEFAULT ((void*)0)
#define RTLD_NEXT ((void*)-1)

typedef struct {
    const char* dli_fname;
    void* dli_fbase;
    const char* dli_sname;
    void* dli_saddr;
} Dl_info;

void* dlopen(const char* file, int mode);
void* dlsym(void* __restrict handle, const char* __restrict name);
int dlclose(void* handle);
char* dlerror(void);
int dladdr(const void* address, Dl_info* info);
int dlinfo(void* __restrict handle, int request, void* __restrict info);

#ifdef __cplusplus
}
#endif

#endif
