// Repeats one thread operation of the console's SDL so that the host can
// count its guest instructions. The module's file name picks the operation and
// the count: "thread_bench-switch-200.app" passes the turn between two threads
// 200 times each way. Every run makes the same set-up, so two runs that differ
// only in the count differ only by the repeated operation.
#include <stdlib.h>
#include <string.h>

#include "SDL.h"
#include "SDL_thread.h"
#include "bench_name.h"
#include "report.h"
#include "runtime/firmware.h"

namespace {

struct PingPong {
    SDL_sem* ping;
    SDL_sem* pong;
    void* kernelPing;
    void* kernelPong;
    Uint32 count;
};
PingPong game;

// Two threads hand the turn to each other through SDL's semaphores: each
// post wakes the other thread, which outranks nothing but takes over as soon
// as the poster waits. Two thread switches a round.
int pinger(void*) {
    for (Uint32 i = 0; i < game.count; ++i) {
        SDL_SemPost(game.ping);
        SDL_SemWait(game.pong);
    }
    return 0;
}

int ponger(void*) {
    for (Uint32 i = 0; i < game.count; ++i) {
        SDL_SemWait(game.ping);
        SDL_SemPost(game.pong);
    }
    return 0;
}

// The same through the kernel's semaphores directly: the floor beneath.
int kernelPinger(void*) {
    uint8_t err;
    for (Uint32 i = 0; i < game.count; ++i) {
        OSSemPost(game.kernelPing);
        OSSemPend(game.kernelPong, 0, &err);
    }
    return 0;
}

int kernelPonger(void*) {
    uint8_t err;
    for (Uint32 i = 0; i < game.count; ++i) {
        OSSemPend(game.kernelPing, 0, &err);
        OSSemPost(game.kernelPong);
    }
    return 0;
}

void runPair(int (*first)(void*), int (*second)(void*)) {
    SDL_Thread* a = SDL_CreateThread(first, nullptr);
    SDL_Thread* b = SDL_CreateThread(second, nullptr);
    SDL_WaitThread(a, nullptr);
    SDL_WaitThread(b, nullptr);
}

void switches(Uint32 count) {
    game.count = count;
    runPair(pinger, ponger);
}

void kernelSwitches(Uint32 count) {
    game.count = count;
    runPair(kernelPinger, kernelPonger);
}

// An uncontended lock and unlock: what SDL's event queue pays per poll.
void mutexPairs(Uint32 count) {
    SDL_mutex* mutex = SDL_CreateMutex();
    for (Uint32 i = 0; i < count; ++i) {
        SDL_mutexP(mutex);
        SDL_mutexV(mutex);
    }
    SDL_DestroyMutex(mutex);
}

Uint32 emptyCallback(Uint32 interval, void*) {
    return interval;
}

// One timer due at every tick, for `count` ticks.
void timerTicks(Uint32 count) {
    SDL_TimerID timer = SDL_AddTimer(10, emptyCallback, nullptr);
    SDL_Delay(count * 10);
    SDL_RemoveTimer(timer);
}

// A thread started and joined.
int nothing(void*) {
    return 0;
}

void threadLives(Uint32 count) {
    for (Uint32 i = 0; i < count; ++i)
        SDL_WaitThread(SDL_CreateThread(nothing, nullptr), nullptr);
}

struct Operation {
    const char* name;
    void (*run)(Uint32 count);
};

const Operation kOperations[] = {
    {"switch", switches},         {"kernel_switch", kernelSwitches}, {"mutex", mutexPairs},
    {"timer", timerTicks},        {"thread", threadLives},
};

} // namespace

int main(int argc, char** argv) {
    char name[32];
    uint32_t count = 0;
    if (argc < 1 || !benchName(argv[0], name, sizeof name, &count)) {
        report("name '%s' is not thread_bench-<operation>-<count>", argc > 0 ? argv[0] : "");
        return 2;
    }
    const Operation* operation = nullptr;
    for (const Operation& o : kOperations)
        if (strcmp(o.name, name) == 0)
            operation = &o;
    if (operation == nullptr) {
        report("unknown operation '%s'", name);
        return 2;
    }
    if (SDL_Init(SDL_INIT_TIMER) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    game.ping = SDL_CreateSemaphore(0);
    game.pong = SDL_CreateSemaphore(0);
    game.kernelPing = OSSemCreate(0);
    game.kernelPong = OSSemCreate(0);
    operation->run(count);
    report("%s %lu done", operation->name, static_cast<unsigned long>(count));
    SDL_Quit();
    return 0;
}
