// Destructors of C++ objects with static storage. The compiler registers each
// one with __cxa_atexit (through __aeabi_atexit) once the object is built; they
// run at the module's end, with the atexit handlers, all of them from the last
// registered to the first, as C++ orders them.
//
// The runtime's exit table holds functions without arguments, so each
// destructor takes two steps: its object and function go on a stack of its
// own, and one entry of the exit table pops and runs the top of that stack.
// Exit handlers run last first, so when that entry runs, every destructor
// registered after it has already been popped: the top is its own.
#include "runtime/heap.h"

#include <stdlib.h>

namespace {

struct Destructor {
    void (*fn)(void*);
    void* object;
    Destructor* below;
};

Destructor* destructors;

void runTopDestructor() {
    Destructor* top = destructors;
    if (top == nullptr)
        return;
    destructors = top->below;
    top->fn(top->object);
    _free(top);
}

} // namespace

extern "C" {

// The handle of this module's objects: one image, one handle.
void* __dso_handle = &__dso_handle;

int __cxa_atexit(void (*fn)(void*), void* object, void* dso) {
    (void)dso;
    auto* entry = static_cast<Destructor*>(_malloc(sizeof(Destructor)));
    if (entry == nullptr)
        return -1;
    *entry = {fn, object, destructors};
    destructors = entry;
    if (atexit(runTopDestructor) != 0) {
        destructors = entry->below;
        _free(entry);
        return -1;
    }
    return 0;
}

} // extern "C"
