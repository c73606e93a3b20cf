// Thread-local storage per task. The link script places the C library's
// thread-local variables in .data, after the thread pointer __tls_pointer; a
// task whose stack is attached here gets a block laid out the same way, and
// __aeabi_read_tp (tls.S) answers its block's pointer while the task runs.
//
// The kernel tells a task nothing about itself, so the running task is known
// by its stack pointer. The table is read without a lock, by any task at any
// time: a reader that another task preempted during its scan may have seen a
// change half made, so it scans again when the generation moved. Writers work
// in a critical section, in which no other task runs.
#include "runtime/task_tls.h"

#include "lock.h"

#include <string.h>

extern "C" {
// From the link script: the shared block and the ends of its initialised and
// zero-initialised parts.
extern char __tls_pointer[];
extern char __tdata_end[];
extern char __tls_end[];

// Non-zero while a stack is attached; tls.S reads it before it calls here.
volatile uint32_t _tls_attached;
}

namespace {

// Enough for SDL's threads, which run at 53 kernel priorities at most (the
// timer thread's and 11 to 62).
constexpr int kSlots = 53;

// A block runs from its thread pointer to the top of its stack: the block of
// variables first, the stack after it. The owner is kept in the block's
// first word, which the variables leave free (the thread control block of
// ARM's TLS layout).
struct Slot {
    uintptr_t low;  // the thread pointer
    uintptr_t high; // 0: the slot is free
};

void* ownerOf(const Slot& slot) {
    return *reinterpret_cast<void* const*>(slot.low);
}

Slot _tls_slots[kSlots];
volatile uint32_t _tls_generation;

inline void compilerBarrier() {
    asm volatile("" ::: "memory");
}

// The slot whose stack holds sp, or -1; scanned again if a writer came between.
int slotOf(uintptr_t sp) {
    for (;;) {
        const uint32_t generation = _tls_generation;
        compilerBarrier();
        int found = -1;
        for (int i = 0; i < kSlots; ++i) {
            const Slot& slot = _tls_slots[i];
            if (sp >= slot.low && sp < slot.high) {
                found = i;
                break;
            }
        }
        compilerBarrier();
        if (_tls_generation == generation)
            return found;
    }
}

uintptr_t stackPointer() {
    uintptr_t sp;
    asm volatile("mov %0, sp" : "=r"(sp));
    return sp;
}

} // namespace

extern "C" {

size_t _tls_block_size(void) {
    return (static_cast<size_t>(__tls_end - __tls_pointer) + 7u) & ~size_t{7};
}

void* _tls_block_init(void* block) {
    const size_t initialised = static_cast<size_t>(__tdata_end - __tls_pointer);
    auto* bytes = static_cast<char*>(block);
    memcpy(bytes, __tls_pointer, initialised);
    memset(bytes + initialised, 0, _tls_block_size() - initialised);
    return block;
}

int _tls_attach(void* tp, const void* high, void* owner) {
    *static_cast<void**>(tp) = owner;
    runtime::CriticalSection lock;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = _tls_slots[i];
        if (slot.high != 0)
            continue;
        ++_tls_generation;
        slot.low = reinterpret_cast<uintptr_t>(tp);
        slot.high = reinterpret_cast<uintptr_t>(high);
        _tls_attached = _tls_attached + 1;
        return i;
    }
    return -1;
}

void _tls_detach(int slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    runtime::CriticalSection lock;
    if (_tls_slots[slot].high == 0)
        return;
    ++_tls_generation;
    _tls_slots[slot] = Slot{};
    _tls_attached = _tls_attached - 1;
}

void* _tls_owner(void) {
    if (_tls_attached == 0)
        return nullptr;
    const int slot = slotOf(stackPointer());
    return slot < 0 ? nullptr : ownerOf(_tls_slots[slot]);
}

void* _tls_pointer_of(uintptr_t sp) {
    const int slot = slotOf(sp);
    return slot < 0 ? static_cast<void*>(__tls_pointer)
                    : reinterpret_cast<void*>(_tls_slots[slot].low);
}

} // extern "C"
