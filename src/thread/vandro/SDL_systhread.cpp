/* SDL's threads as kernel tasks. Each thread has a block from the tracked
   heap: its own copy of the C library's thread-local variables (errno), then
   its stack. The runtime knows the running thread by its stack pointer
   (runtime/task_tls.cpp), which is also how SDL_ThreadID answers. */
#include "SDL_config.h"

#include "SDL_error.h"
#include "SDL_thread.h"

extern "C" {
#include "thread/SDL_systhread.h"
#include "thread/SDL_thread_c.h"
}

#include "SDL_systhread_c.h"

#include "runtime/exit_task.h"
#include "runtime/firmware.h"
#include "runtime/heap.h"
#include "runtime/task_tls.h"

namespace {

constexpr uint8_t kNoError = 0;
constexpr uint8_t kPriorityTaken = 40; // the kernel's "a task has this priority"
constexpr uint8_t kDeleteAlways = 1;
// SDL_ThreadID of every task SDL did not start; threads count from 2.
constexpr Uint32 kOtherTaskId = 1;

// Priorities of the threads' band this backend has given out.
uint64_t usedPriorities;
Uint32 nextId = kOtherTaskId + 1;
VANDRO_Thread* threads; // started and not yet joined, newest first

uint64_t bitOf(unsigned priority) {
    return uint64_t{1} << priority;
}

// Deletes the kernel task of a thread that has ended but may not have
// deleted itself yet, and frees its priority. Under the critical section.
void retireTask(VANDRO_Thread* thread) {
    if (thread->taskGone)
        return;
    OSTaskDel(thread->priority);
    thread->taskGone = 1;
    usedPriorities &= ~bitOf(thread->priority);
}

// A thread that has ended gives its stack back here, at the next thread's
// start; its record stays until it is joined. Under the critical section.
void reapEnded() {
    for (VANDRO_Thread* t = threads; t != nullptr; t = t->next) {
        if (t->ended && t->block != nullptr) {
            retireTask(t);
            _free(t->block);
            t->block = nullptr;
        }
    }
}

void unlink(VANDRO_Thread* thread) {
    for (VANDRO_Thread** link = &threads; *link != nullptr; link = &(*link)->next) {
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

void freeThread(VANDRO_Thread* thread) {
    deleteSemaphore(thread->wake);
    deleteSemaphore(thread->done);
    _free(thread->block);
    _free(thread);
}

// The end of a thread, on its own stack, in a critical section that lasts
// until its task is deleted. The post to its joiner may run the joiner at
// once, if the joiner outranks it: the joiner then deletes the task (which
// never runs again) before it frees the stack. Otherwise the thread goes on
// here and deletes itself before anyone else runs.
[[noreturn]] void endThread(VANDRO_Thread* thread) {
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

// exit on one of SDL's threads (runtime/exit_task.cpp): the thread ends as
// SDL_KillThread ends it, once the main task has been told to end the module.
static void endOnExit() {
    if (VANDRO_Thread* thread = VANDRO_CurrentThread())
        endThread(thread);
}

extern "C" void VANDRO_ThreadEntry(void* data) {
    auto* thread = static_cast<VANDRO_Thread*>(data);
    thread->body(thread->arg);
    endThread(thread);
}

// Creates the task at the first priority, from `first` on, that neither this
// backend nor anyone else in the module has taken.
bool startTask(VANDRO_Thread* thread, unsigned first, unsigned last, void* top) {
    for (unsigned priority = first; priority <= last; ++priority) {
        {
            VANDRO_Critical lock;
            if (usedPriorities & bitOf(priority))
                continue;
            usedPriorities |= bitOf(priority);
        }
        // Set before the task exists: a thread above its creator runs at once.
        thread->priority = static_cast<Uint8>(priority);
        const uint8_t err = OSTaskCreate(VANDRO_ThreadEntry, thread, top, thread->priority);
        if (err == kNoError)
            return true;
        VANDRO_Critical lock;
        usedPriorities &= ~bitOf(priority);
        if (err != kPriorityTaken)
            return false;
    }
    return false;
}

} // namespace

VANDRO_Critical::VANDRO_Critical() : saved_(OSCPUSaveSR()) {}

VANDRO_Critical::~VANDRO_Critical() {
    OSCPURestoreSR(saved_);
}

extern "C" {

Uint32 VANDRO_MsToTicks(Uint32 ms) {
    return ms / 10 + (ms % 10 != 0 ? 1 : 0);
}

VANDRO_Thread* VANDRO_CurrentThread(void) {
    return static_cast<VANDRO_Thread*>(_tls_owner());
}

VANDRO_Thread* VANDRO_StartThread(void (*body)(void*), void* arg, int priority) {
    _exit_add_task_ender(endOnExit);
    {
        VANDRO_Critical lock;
        reapEnded();
    }
    auto* thread = static_cast<VANDRO_Thread*>(_calloc(1, sizeof(VANDRO_Thread)));
    if (thread == nullptr) {
        SDL_OutOfMemory();
        return nullptr;
    }
    thread->body = body;
    thread->arg = arg;
    thread->slot = -1;
    const size_t tlsBytes = _tls_block_size();
    thread->block = _malloc(tlsBytes + VANDRO_THREAD_STACK_BYTES);
    thread->wake = OSSemCreate(0);
    thread->done = OSSemCreate(0);
    if (thread->block == nullptr || thread->wake == nullptr || thread->done == nullptr) {
        if (thread->block == nullptr)
            SDL_OutOfMemory();
        else
            SDL_SetError("No kernel semaphore left");
        freeThread(thread);
        return nullptr;
    }
    void* tp = _tls_block_init(thread->block);
    char* low = static_cast<char*>(thread->block) + tlsBytes;
    char* high = low + VANDRO_THREAD_STACK_BYTES;
    {
        VANDRO_Critical lock;
        thread->id = nextId++;
        thread->next = threads;
        threads = thread;
    }
    thread->slot = _tls_attach(tp, high, thread);
    // A thread started by a thread runs below it, so that a creator that
    // spins until its threads start them never starves them.
    unsigned first = VANDRO_FIRST_THREAD_PRIORITY;
    if (priority >= 0)
        first = unsigned(priority);
    else if (VANDRO_Thread* creator = VANDRO_CurrentThread())
        first = creator->priority + 1u > first ? creator->priority + 1u : first;
    const unsigned last = priority < 0 ? VANDRO_LAST_THREAD_PRIORITY : unsigned(priority);
    // The top word belongs to the stack.
    if (thread->slot < 0 || !startTask(thread, first, last, high - sizeof(uint32_t))) {
        _tls_detach(thread->slot);
        {
            VANDRO_Critical lock;
            unlink(thread);
        }
        freeThread(thread);
        SDL_SetError("No task priority left for a thread");
        return nullptr;
    }
    return thread;
}

void VANDRO_JoinThread(VANDRO_Thread* thread) {
    if (thread == nullptr)
        return;
    // Posted once, when the thread ends or is stopped; or by a task that
    // calls exit while the main task waits here, which then leaves main.
    while (!thread->ended) {
        const int mainTask = _exit_wait_begin(thread->done);
        uint8_t err;
        OSSemPend(thread->done, 0, &err);
        _exit_wait_end(mainTask);
    }
    {
        VANDRO_Critical lock;
        retireTask(thread);
        unlink(thread);
    }
    freeThread(thread);
}

void VANDRO_StopThread(VANDRO_Thread* thread) {
    if (thread == nullptr)
        return;
    if (thread == VANDRO_CurrentThread())
        endThread(thread);
    VANDRO_Critical lock;
    if (thread->ended)
        return;
    thread->ended = 1;
    retireTask(thread);
    VANDRO_SemForget(thread);
    _tls_detach(thread->slot);
    // Last: a joiner that outranks us runs at once.
    OSSemPost(thread->done);
}

// ---- SDL's hooks ----

// SDL_CreateThread returns without waiting for the thread to start (see the
// patch of SDL_thread.c), so the id is set here for SDL_GetThreadID.
int SDL_SYS_CreateThread(SDL_Thread* thread, void* args) {
    thread->handle = VANDRO_StartThread(SDL_RunThread, args, -1);
    if (thread->handle == nullptr)
        return -1;
    thread->threadid = thread->handle->id;
    return 0;
}

void SDL_SYS_SetupThread(void) {}

Uint32 SDL_ThreadID(void) {
    VANDRO_Thread* thread = VANDRO_CurrentThread();
    return thread != nullptr ? thread->id : kOtherTaskId;
}

void SDL_SYS_WaitThread(SDL_Thread* thread) {
    VANDRO_JoinThread(thread->handle);
    thread->handle = nullptr;
}

void SDL_SYS_KillThread(SDL_Thread* thread) {
    VANDRO_StopThread(thread->handle);
}

} // extern "C"
