// exit on a task other than the module's main one. The module ends when
// AppMain returns, which only the main task can do: exit jumps back into
// AppMain on the main task's stack. A program's thread (or the sound
// engine's task, where an audio callback runs) that calls exit therefore
// hands the end to the main task: it records the status, wakes the main
// task if it waits at one of the port's wait points, and ends (an SDL
// thread) or sleeps until the ending stops it with the module's other tasks.
// The main task leaves main there as exit does: the exit handlers and
// destructors run on it.
#include "runtime/exit_task.h"

#include "lock.h"
#include "runtime/firmware.h"
#include "tasks.h"

namespace {

constexpr uint8_t kSelf = 0xFF;
constexpr uint16_t kLongestDelay = 0xFFFF;

// Recorded by AppMain; until then every caller counts as the main task.
bool _main_known;
uint8_t _main_priority;

// Another task asked for the end, with this status; quick: _exit's.
volatile bool _exit_asked;
int _exit_asked_status;
bool _exit_asked_quick;

// The kernel semaphore the main task waits on at a wait point, or null.
void* volatile _main_waits_on;

// How the tasks the port starts end when they call exit, so that whoever
// waits for them (an exit handler's SDL_Quit, stopping the timer thread or
// the sound) goes on: each ender ends the caller if it is one of its tasks
// and returns otherwise.
constexpr int kEnders = 4;
void (*_exit_enders[kEnders])(void);

uint8_t currentPriority() {
    OS_TASK_INFO self;
    return OSTaskQuery(kSelf, &self) == 0 ? self.prio : kSelf;
}

// Taken once: an exit handler that waits afterwards must not leave again.
void leaveIfAsked() {
    if (_exit_asked) {
        _exit_asked = false;
        _main_waits_on = nullptr;
        _exit_leave(_exit_asked_status, _exit_asked_quick);
    }
}

} // namespace

extern "C" {

void _exit_add_task_ender(void (*ender)(void)) {
    runtime::CriticalSection lock;
    for (auto& slot : _exit_enders)
        if (slot == ender)
            return;
    for (auto& slot : _exit_enders)
        if (slot == nullptr) {
            slot = ender;
            return;
        }
}

void _exit_task_record_main(void) {
    _main_priority = currentPriority();
    _main_known = true;
    _exit_asked = false;
    _main_waits_on = nullptr;
}

int _task_is_main(void) {
    return !_main_known || currentPriority() == _main_priority;
}

void _exit_from_task(int status, bool quick) {
    void* sleeper;
    {
        runtime::CriticalSection lock;
        if (!_exit_asked) {
            _exit_asked_status = status;
            _exit_asked_quick = quick;
            _exit_asked = true;
        }
        sleeper = _main_waits_on;
    }
    if (sleeper != nullptr)
        OSSemPost(sleeper);
    for (void (*ender)(void) : _exit_enders)
        if (ender != nullptr)
            ender();
    for (;;)
        OSTimeDly(kLongestDelay);
}

int _exit_wait_begin(void* sem) {
    if (!_task_is_main())
        return 0;
    _main_waits_on = sem;
    // Asked before the record was there: the wait ends at once, and the
    // waiter tidies up before _exit_wait_end leaves.
    if (_exit_asked)
        OSSemPost(sem);
    return 1;
}

void _exit_wait_end(int mainTask) {
    if (!mainTask)
        return;
    _main_waits_on = nullptr;
    leaveIfAsked();
}

void _exit_if_asked(void) {
    if (_exit_asked && _task_is_main())
        leaveIfAsked();
}

} // extern "C"
