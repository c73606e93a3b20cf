// The tasks a module starts through the firmware. Every call of OSTaskCreate
// and OSTaskDel in the module is linked here (--wrap), so that the runtime
// knows which of the module's tasks are still running when the program ends:
// AppMain stops them before it releases the heap, which their code may still
// be using (an audio device left open keeps the sound engine's two tasks
// mixing into heap blocks).
#include "lock.h"
#include "runtime/firmware.h"
#include "tasks.h"

extern "C" {
// The firmware's services, reached through their import slots. Weak: a module
// linked without the two wraps never calls the functions below but the last,
// which then finds no task recorded and calls nothing.
uint8_t __real_OSTaskCreate(void (*task)(void* pdata), void* pdata, void* ptos, uint8_t prio)
    __attribute__((weak));
uint8_t __real_OSTaskDel(uint8_t prio) __attribute__((weak));
}

namespace {

constexpr unsigned kPriorities = 64;

// Bit p: the module started a task at priority p that has not been deleted.
uint64_t _task_started;

uint64_t bitOf(uint8_t prio) {
    return uint64_t{1} << prio;
}

} // namespace

extern "C" {

uint8_t __wrap_OSTaskCreate(void (*task)(void* pdata), void* pdata, void* ptos, uint8_t prio) {
    if (prio >= kPriorities)
        return __real_OSTaskCreate(task, pdata, ptos, prio);
    // Marked before the task exists: a task of a higher priority than its
    // creator runs at once, and may delete itself before this call returns.
    bool known;
    {
        runtime::CriticalSection lock;
        known = (_task_started & bitOf(prio)) != 0;
        _task_started |= bitOf(prio);
    }
    uint8_t err = __real_OSTaskCreate(task, pdata, ptos, prio);
    if (err != 0 && !known) {
        runtime::CriticalSection lock;
        _task_started &= ~bitOf(prio);
    }
    return err;
}

// A task that deletes itself never returns from the service, so the mark goes
// first. A deletion by the "self" priority names no number and leaves the mark:
// deleting that priority again at the end only fails.
uint8_t __wrap_OSTaskDel(uint8_t prio) {
    if (prio < kPriorities) {
        runtime::CriticalSection lock;
        _task_started &= ~bitOf(prio);
    }
    return __real_OSTaskDel(prio);
}

void _task_stop_started(void) {
    uint64_t started;
    {
        runtime::CriticalSection lock;
        started = _task_started;
        _task_started = 0;
    }
    for (unsigned prio = 0; prio < kPriorities; ++prio)
        if ((started & bitOf(static_cast<uint8_t>(prio))) != 0)
            __real_OSTaskDel(static_cast<uint8_t>(prio));
}

void _task_stop_all(void) __attribute__((weak, alias("_task_stop_started")));

} // extern "C"
