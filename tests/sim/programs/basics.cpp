// Start-up as the loader leaves it, the print services, interworking and code
// the module writes itself. Returns 42 when every check passes.
#include "firmware.h"

extern "C" u32 thumbTicksPlusOne(void);

namespace {

u32 stackPointer() {
    u32 sp;
    asm volatile("mov %0, sp" : "=r"(sp));
    return sp;
}

using Code = u32 (*)(void);

// mov r0, #value ; bx lr
void writeReturn(u32* code, u32 value) {
    code[0] = 0xE3A00000 | value;
    code[1] = 0xE12FFF1E;
    FlushDCache();
    InvalidICache();
}

} // namespace

extern "C" int AppMain(const u16* path, void* unused) {
    printf("path %s\n", __to_locale_ansi(path));
    check(unused == 0, "second argument is null");
    check((stackPointer() & 7) == 0, "stack is 8-byte aligned");

    const char* serial = "serial out\n";
    for (const char* p = serial; *p; ++p)
        serial_putc(*p);
    printf("format [%d] [%u] [%x] [%08X] [%s] [%c] [%5.2f] [%lld] [%-4s] [%%]\n", -5, 7u, 255u,
           0xBEEFu, "text", 'c', 3.14159, 1234567890123LL, "ab");

    checkEqual(thumbTicksPlusOne(), OSTimeGet() + 1, "thumb code calls a slot and returns");

    u32* code = static_cast<u32*>(malloc(16));
    writeReturn(code, 7);
    checkEqual(reinterpret_cast<Code>(code)(), 7, "code written by the module runs");
    writeReturn(code, 9);
    checkEqual(reinterpret_cast<Code>(code)(), 9, "rewritten code runs after the cache calls");
    free(code);
    return failures == 0 ? 42 : failures;
}
