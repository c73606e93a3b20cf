// Threads as kernel tasks. Each thread has a block from the tracked heap:
// its own copy of the C library's thread-local variables (errno), then its
// stack. The runtime knows the running thread by its stack pointer
// (task_tls.cpp). SDL's threads and the POSIX threads are both these.
#include "runtime/thread.h"

#include "lock.h"
#include "runtime/exit_task.h"
#include "runtime/firmware.h"
#include "runtime/heap.h"
#include "runtime/task_tls.h"
#include "tasks.h"

namespace {

constexpr uint8_t kNoError = 0;
constexpr uint8_t kPriorityTaken = 40; // the kernel's "a task has this priority"
constexpr uint8_t kDeleteAlways = 1;
// Ids 0 and 1 belong to tasks started otherwise; threads count from 2.
constexpr uint32_t kFirstId = 2;

// Priorities of the threads' band given out.
uint64_t usedPriorities;
uint32_t nextId = kFirstId;
_thread* threads; // started and not yet joined, newest first

uint64_t bitOf(unsigned priority) {
    return uint64_t{1} << priority;
}

// Deletes the kernel task of a thread that has ended but may not have
// deleted itself yet, and frees its priority. Under the critical section.
void retireTask(_thread* thread) {
    if (thread->taskGone)
        return;
    OSTaskDel(thread->priority);
    thread->taskGone = 1;
    usedPriorities &= ~bitOf(thread->priority);
}

void unlink(_thread* thread) {
    for (_thread** link = &threads; *link != nullptr; link = &(*link)->next) {
        if (*link == thread) {
            *link = thread->next;
            return;
        }
    }
}

void deleteSemaphore(void*& sem) {
    if (sem != nullptr) {
        uint8_t err;
        OSSemDel(sem, kDeleteAlways, &err);
        sem = nullptr;
    }
}

void freeThread(_thread* thread) {
    deleteSemaphore(thread->wake);
    deleteSemaphore(thread->done);
    _free(thread->block);
    _free(thread->specific);
    _free(thread);
}

// Threads that have ended give their stacks back here; a detached one goes
// altogether, the others keep their records until they are joined. The
// records are taken off the list in a critical section and freed after it.
void reapEnded() {
    _thread* gone = nullptr;
    {
        runtime::CriticalSection lock;
        for (_thread** link = &threads; *link != nullptr;) {
            _thread* t = *link;
            if (!t->ended) {
                link = &t->next;
                continue;
            }
            retireTask(t);
            if (t->detached && !t->joining) {
                *link = t->next;
                t->next = gone;
                gone = t;
                continue;
            }
            if (t->block != nullptr) {
                _free(t->block);
                t->block = nullptr;
            }
            link = &t->next;
        }
    }
    while (gone != nullptr) {
        _thread* next = gone->next;
        freeThread(gone);
        gone = next;
    }
}

// The end of a thread, on its own stack, in a critical section that lasts
// until its task is deleted. The post to its joiner may run the joiner at
// once, if the joiner outranks it: the joiner then deletes the task (which
// never runs again) before it frees the stack. Otherwise the thread goes on
// here and deletes itself before anyone else runs.
[[noreturn]] void finish(_thread* thread) {
    OSCPUSaveSR();
    _tls_detach(thread->slot);
    thread->ended = 1;
    OSSemPost(thread->done);
    thread->taskGone = 1;
    usedPriorities &= ~bitOf(thread->priority);
    OSTaskDel(thread->priority);
    for (;;) {
    }
}

// exit on a thread (runtime/exit_task.cpp): the thread ends as if stopped,
// once the main task has been told to end the module. The end frees it with
// the detached ones, unless a joiner got there first (a joiner's thread is
// never reaped before).
void endOnExit() {
    _thread* thread = _thread_current();
    if (thread == nullptr)
        return;
    {
        runtime::CriticalSection lock;
        thread->detached = 1;
    }
    finish(thread);
}

void threadEntry(void* data) {
    auto* thread = static_cast<_thread*>(data);
    thread->body(thread->arg);
    _thread_end_self(thread);
}

// Creates the task at the first priority, from `first` on, that neither this
// layer nor anyone else in the module has taken.
bool startTask(_thread* thread, unsigned first, unsigned last, void* top) {
    for (unsigned priority = first; priority <= last; ++priority) {
        {
            runtime::CriticalSection lock;
            if (usedPriorities & bitOf(priority))
                continue;
            usedPriorities |= bitOf(priority);
        }
        // Set before the task exists: a thread above its creator runs at once.
        thread->priority = static_cast<uint8_t>(priority);
        const uint8_t err = OSTaskCreate(threadEntry, thread, top, thread->priority);
        if (err == kNoError)
            return true;
        runtime::CriticalSection lock;
        usedPriorities &= ~bitOf(priority);
        if (err != kPriorityTaken)
            return false;
    }
    return false;
}

_thread* failStart(_thread* thread, int* why, int reason) {
    if (why != nullptr)
        *why = reason;
    freeThread(thread);
    return nullptr;
}

} // namespace

extern "C" {

void (*_thread_at_end)(_thread* self);

uint32_t _thread_ms_to_ticks(uint32_t ms) {
    return ms / _THREAD_TICK_MS + (ms % _THREAD_TICK_MS != 0 ? 1 : 0);
}

_thread* _thread_current(void) {
    return static_cast<_thread*>(_tls_owner());
}

_thread* _thread_start(void (*body)(void*), void* arg, int priority, size_t stackBytes, int* why) {
    _exit_add_task_ender(endOnExit);
    reapEnded();
    auto* thread = static_cast<_thread*>(_calloc(1, sizeof(_thread)));
    if (thread == nullptr) {
        if (why != nullptr)
            *why = _THREAD_NO_MEMORY;
        return nullptr;
    }
    thread->body = body;
    thread->arg = arg;
    thread->slot = -1;
    if (stackBytes == 0)
        stackBytes = _THREAD_STACK_BYTES;
    stackBytes = (stackBytes + 7u) & ~size_t{7};
    const size_t tlsBytes = _tls_block_size();
    thread->block = _malloc(tlsBytes + stackBytes);
    if (thread->block == nullptr)
        return failStart(thread, why, _THREAD_NO_MEMORY);
    thread->wake = OSSemCreate(0);
    thread->done = OSSemCreate(0);
    if (thread->wake == nullptr || thread->done == nullptr)
        return failStart(thread, why, _THREAD_NO_SEMAPHORE);
    void* tp = _tls_block_init(thread->block);
    char* low = static_cast<char*>(thread->block) + tlsBytes;
    char* high = low + stackBytes;
    {
        runtime::CriticalSection lock;
        thread->id = nextId++;
        thread->next = threads;
        threads = thread;
    }
    thread->slot = _tls_attach(tp, high, thread);
    // A thread started by a thread runs below it, so that a creator that
    // spins until its threads start them never starves them.
    unsigned first = _THREAD_FIRST_PRIORITY;
    if (priority >= 0)
        first = unsigned(priority);
    else if (_thread* creator = _thread_current())
        first = creator->priority + 1u > first ? creator->priority + 1u : first;
    const unsigned last = priority < 0 ? _THREAD_LAST_PRIORITY : unsigned(priority);
    // The top word belongs to the stack.
    if (thread->slot < 0 || !startTask(thread, first, last, high - sizeof(uint32_t))) {
        _tls_detach(thread->slot);
        {
            runtime::CriticalSection lock;
            unlink(thread);
        }
        return failStart(thread, why, _THREAD_NO_PRIORITY);
    }
    return thread;
}

void* _thread_join(_thread* thread) {
    if (thread == nullptr)
        return nullptr;
    // Posted once, when the thread ends or is stopped; or by a task that
    // calls exit while the main task waits here, which then leaves main:
    // after it freed the thread, when that thread is the one that called
    // exit.
    {
        runtime::CriticalSection lock;
        thread->joining = 1;
    }
    bool waited = false;
    int mainTask = 0;
    while (!thread->ended) {
        if (waited)
            _exit_wait_end(mainTask);
        mainTask = _exit_wait_begin(thread->done);
        waited = true;
        uint8_t err;
        OSSemPend(thread->done, 0, &err);
    }
    {
        runtime::CriticalSection lock;
        retireTask(thread);
        unlink(thread);
    }
    void* result = thread->result;
    freeThread(thread);
    if (waited)
        _exit_wait_end(mainTask);
    return result;
}

void _thread_detach(_thread* thread) {
    thread->detached = 1;
    reapEnded();
}

void _thread_stop(_thread* thread) {
    if (thread == nullptr)
        return;
    if (thread == _thread_current())
        finish(thread);
    runtime::CriticalSection lock;
    if (thread->ended)
        return;
    thread->ended = 1;
    retireTask(thread);
    _wait_forget(thread);
    _tls_detach(thread->slot);
    // Last: a joiner that outranks us runs at once.
    OSSemPost(thread->done);
}

void _thread_end_self(_thread* self) {
    if (_thread_at_end != nullptr)
        _thread_at_end(self);
    finish(self);
}

int _thread_is_known(const _thread* thread) {
    runtime::CriticalSection lock;
    for (const _thread* t = threads; t != nullptr; t = t->next)
        if (t == thread)
            return 1;
    return 0;
}

// The port's own threads above the band (SDL's timer thread) serve the
// program and end with it: they do not count.
int _thread_any_running(void) {
    runtime::CriticalSection lock;
    for (const _thread* t = threads; t != nullptr; t = t->next)
        if (!t->ended && t->priority >= _THREAD_FIRST_PRIORITY)
            return 1;
    return 0;
}

void _thread_for_each(void (*fn)(_thread* thread, void* arg), void* arg) {
    runtime::CriticalSection lock;
    for (_thread* t = threads; t != nullptr; t = t->next)
        fn(t, arg);
}

// At the module's end (AppMain), in place of tasks.cpp's: once the tasks
// are stopped no joiner is left. A thread still running when the module
// ended was ended by it, as a process's end ends its threads: it and the
// detached ones are the system's to free, not blocks the program leaked. A
// thread that ended and was never joined stays, for the leak report.
void _task_stop_all(void) {
    _task_stop_started();
    _thread* gone = nullptr;
    {
        runtime::CriticalSection lock;
        for (_thread** link = &threads; *link != nullptr;) {
            _thread* t = *link;
            if (!t->detached && t->ended) {
                link = &t->next;
                continue;
            }
            _tls_detach(t->slot);
            *link = t->next;
            t->next = gone;
            gone = t;
        }
    }
    while (gone != nullptr) {
        _thread* next = gone->next;
        freeThread(gone);
        gone = next;
    }
}

} // extern "C"
