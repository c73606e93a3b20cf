// What C++ code in the module needs from a C++ runtime, without one: its
// allocations go to the tracked heap.
#include "runtime/heap.h"

#include <stddef.h>
#include <stdlib.h>

void* operator new(size_t size) {
    return _malloc(size);
}
void* operator new[](size_t size) {
    return _malloc(size);
}
void operator delete(void* block) noexcept {
    _free(block);
}
void operator delete[](void* block) noexcept {
    _free(block);
}
void operator delete(void* block, size_t) noexcept {
    _free(block);
}
void operator delete[](void* block, size_t) noexcept {
    _free(block);
}

extern "C" void __cxa_pure_virtual() {
    abort();
}
