// Modules that go wrong, one way each, chosen by the module's file name. The
// simulator must stop each with a clear message and its own exit status.
#include "firmware.h"

namespace {

u32 stack[256];

void returns(void*) {}

void pendForever(void* sem) {
    u8 err;
    OSSemPend(sem, 0, &err);
}

} // namespace

extern "C" int AppMain(const u16* path, void*) {
    const char* s = scenarioName(path);
    if (sameText(s, "null"))
        return static_cast<int>(*reinterpret_cast<volatile u32*>(0x20));
    if (sameText(s, "undefined")) {
        asm volatile(".word 0xe7f000f0"); // permanently undefined
        return 0;
    }
    if (sameText(s, "jump"))
        return reinterpret_cast<int (*)(void)>(0x0C000000)();
    if (sameText(s, "unknown"))
        return OSTaskChangePrio(10, 11);
    if (sameText(s, "abort"))
        abort();
    if (sameText(s, "badfree"))
        free(reinterpret_cast<void*>(0x10900004));
    if (sameText(s, "badbuffer")) // reads itself into memory that does not exist
        fsys_fread(reinterpret_cast<void*>(0x100), 1, 1, fsys_fopen("badbuffer.app", "rb"));
    if (sameText(s, "spin"))
        for (;;) {
        }
    if (sameText(s, "deadlock")) {
        u8 err;
        OSSemPend(OSSemCreate(0), 0, &err);
    }
    if (sameText(s, "quit")) {
        while (sys_judge_event(0) >= 0)
            OSTimeDly(1);
        return 7;
    }
    if (sameText(s, "leftover")) {
        OSTaskCreate(pendForever, OSSemCreate(0), &stack[255], 20);
        OSTaskCreate(returns, 0, &stack[127], 21);
        OSTimeDly(1);
        return 3;
    }
    return 99;
}
