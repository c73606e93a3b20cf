// exit on a task other than the main one, one module per way the main task
// may be found then (the file name tells which): waiting for the thread that
// exits, waiting on a semaphore, sleeping in a loop, or busy reading its
// events while a timer's callback exits. The module must end as if main had
// called exit: the exit handlers run, the result is exit's status, and no
// task or heap block is left.
#include "SDL.h"
#include "SDL_thread.h"
#include "runtime/debug.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const char* moduleName;

bool is(const char* ending) {
    return strstr(moduleName, ending) != nullptr;
}

// It waits, and quits SDL, which stops the timer thread and the sound: the
// end it is part of is not taken again there, and the thread that called
// exit is not waited for in vain.
void handler() {
    debug_printf("posix: atexit\n");
    SDL_Delay(20);
    SDL_Quit();
    debug_printf("posix: atexit done\n");
}

void playAndExit(void*, Uint8* stream, int length) {
    memset(stream, 0, static_cast<size_t>(length));
    exit(9);
}

int worker(void*) {
    SDL_Delay(50);
    if (is("exit_thread_quick"))
        _exit(8);
    exit(is("exit_thread_join") ? 3 : is("exit_thread_sem") ? 5 : 6);
}

Uint32 timerExits(Uint32, void*) {
    exit(7);
}

} // namespace

int main(int, char** argv) {
    moduleName = argv[0];
    atexit(handler);
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0)
        return 1;
    if (is("exit_thread_audio")) {
        // The sound engine's task runs the callback, which exits.
        SDL_AudioSpec want = {};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 512;
        want.callback = playAndExit;
        if (SDL_OpenAudio(&want, nullptr) != 0)
            return 1;
        SDL_PauseAudio(0);
        for (;;)
            SDL_Delay(10);
    }
    if (is("exit_thread_busy")) {
        // The timer thread outranks main, which never waits but reads the
        // buttons through the video driver.
        SDL_AddTimer(50, timerExits, nullptr);
        for (;;)
            SDL_PumpEvents();
    }
    SDL_Thread* thread = SDL_CreateThread(worker, nullptr);
    if (thread == nullptr)
        return 1;
    if (is("exit_thread_join") || is("exit_thread_quick")) {
        SDL_WaitThread(thread, nullptr);
    } else if (is("exit_thread_sem")) {
        SDL_sem* never = SDL_CreateSemaphore(0);
        SDL_SemWait(never);
    } else {
        for (;;)
            SDL_Delay(10);
    }
    debug_printf("posix: main went on\n");
    return 2;
}
