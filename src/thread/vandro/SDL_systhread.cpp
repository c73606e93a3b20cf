/* SDL's threads are the runtime's threads (runtime/thread.cpp): kernel tasks
   with a block from the tracked heap each, their own copy of the C library's
   thread-local variables (errno), then their stack. The runtime knows the
   running thread by its stack pointer, which is also how SDL_ThreadID
   answers. */
#include "SDL_config.h"

#include "SDL_error.h"
#include "SDL_thread.h"

extern "C" {
#include "thread/SDL_systhread.h"
#include "thread/SDL_thread_c.h"
}

#include "SDL_systhread_c.h"

#include "runtime/firmware.h"

namespace {

// SDL_ThreadID of every task SDL did not start; threads count from 2.
constexpr Uint32 kOtherTaskId = 1;

} // namespace

VANDRO_Critical::VANDRO_Critical() : saved_(OSCPUSaveSR()) {}

VANDRO_Critical::~VANDRO_Critical() {
    OSCPURestoreSR(saved_);
}

extern "C" {

// SDL_CreateThread returns without waiting for the thread to start (see the
// patch of SDL_thread.c), so the id is set here for SDL_GetThreadID.
int SDL_SYS_CreateThread(SDL_Thread* thread, void* args) {
    int why = 0;
    thread->handle = _thread_start(SDL_RunThread, args, -1, 0, &why);
    if (thread->handle == nullptr) {
        if (why == _THREAD_NO_MEMORY)
            SDL_OutOfMemory();
        else if (why == _THREAD_NO_SEMAPHORE)
            SDL_SetError("No kernel semaphore left");
        else
            SDL_SetError("No task priority left for a thread");
        return -1;
    }
    thread->threadid = thread->handle->id;
    return 0;
}

void SDL_SYS_SetupThread(void) {}

Uint32 SDL_ThreadID(void) {
    _thread* thread = _thread_current();
    return thread != nullptr ? thread->id : kOtherTaskId;
}

void SDL_SYS_WaitThread(SDL_Thread* thread) {
    _thread_join(thread->handle);
    thread->handle = nullptr;
}

void SDL_SYS_KillThread(SDL_Thread* thread) {
    _thread_stop(thread->handle);
}

} // extern "C"
