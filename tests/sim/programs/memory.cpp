// The firmware heap. Scenarios by file name: "memory" checks blocks and leaves
// two held at exit; "failing" reports which of six allocations got null (the
// test makes some fail); "limit" counts the 1 MiB blocks it gets.
#include "firmware.h"

namespace {

bool filledWith(const u8* block, u32 size, u8 value) {
    for (u32 i = 0; i < size; ++i)
        if (block[i] != value)
            return false;
    return true;
}

int blocks() {
    u8* a = static_cast<u8*>(malloc(100));
    u8* b = static_cast<u8*>(malloc(100));
    void* empty = malloc(0);
    check(a && b && empty, "small blocks are given");
    check((reinterpret_cast<u32>(a) & 7) == 0 && (reinterpret_cast<u32>(b) & 7) == 0,
          "blocks are 8-byte aligned");
    check(empty != a && empty != b, "a zero-byte request still gets a block of its own");
    memset(a, 0xAA, 100);
    memset(b, 0x55, 100);
    check(filledWith(a, 100, 0xAA) && filledWith(b, 100, 0x55), "blocks do not overlap");
    free(a);
    u8* again = static_cast<u8*>(malloc(100));
    check(again == a, "a freed block is handed out again");
    check(malloc(0x08000000) == 0, "a request beyond the heap gets null");
    free(0);
    free(empty);
    return failures; // `again` and `b` stay held
}

int failing() {
    for (int i = 1; i <= 6; ++i)
        printf("allocation %d %s\n", i, malloc(16) ? "ok" : "null");
    return 0;
}

int limit() {
    int n = 0;
    while (malloc(1 << 20))
        ++n;
    printf("got %d blocks of 1 MiB\n", n);
    return n;
}

} // namespace

extern "C" int AppMain(const u16* path, void*) {
    const char* scenario = scenarioName(path);
    if (sameText(scenario, "failing"))
        return failing();
    if (sameText(scenario, "limit"))
        return limit();
    return blocks();
}
