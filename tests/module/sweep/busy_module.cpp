// A careful program that uses at once what a desktop SDL program does: a
// 640x480x16 screen, worker threads that share a counter under a mutex and
// a condition and report through a semaphore, a timer, the pad as a
// joystick, and a listing of its own folder. Every call that can fail is
// checked; whatever fails, it gives back what it took and returns 1. It
// returns 0 when everything worked and the counts add up.
#include "SDL.h"
#include "SDL_thread.h"

#include <dirent.h>

namespace {

constexpr int kWorkers = 3;
constexpr int kRounds = 20;
constexpr int kFrames = 20;

struct Shared {
    SDL_mutex* lock = nullptr;
    SDL_cond* changed = nullptr;
    SDL_sem* finished = nullptr;
    int counter = 0;
};

int work(void* data) {
    auto* shared = static_cast<Shared*>(data);
    for (int round = 0; round < kRounds; ++round) {
        if (SDL_LockMutex(shared->lock) != 0)
            return 1;
        ++shared->counter;
        SDL_CondSignal(shared->changed);
        SDL_UnlockMutex(shared->lock);
        SDL_Delay(2);
    }
    SDL_SemPost(shared->finished);
    return 0;
}

Uint32 tick(Uint32 interval, void* param) {
    ++*static_cast<volatile int*>(param);
    return interval;
}

// Entries of the module's folder; -1 when it cannot be listed.
int listFolder() {
    DIR* folder = opendir(".");
    if (folder == nullptr)
        return -1;
    int entries = 0;
    while (readdir(folder) != nullptr)
        ++entries;
    closedir(folder);
    return entries;
}

// Draws and flips a few frames while the workers run; false when the screen
// could not be locked or flipped.
bool drawFrames(SDL_Surface* screen) {
    for (int frame = 0; frame < kFrames; ++frame) {
        SDL_Rect bar = {static_cast<Sint16>(frame * 16), 200, 16, 80};
        if (SDL_FillRect(screen, nullptr, 0) != 0 ||
            SDL_FillRect(screen, &bar, SDL_MapRGB(screen->format, 255, 128, 0)) != 0 ||
            SDL_Flip(screen) != 0)
            return false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_Delay(10);
    }
    return true;
}

int run(SDL_Surface* screen) {
    Shared shared;
    shared.lock = SDL_CreateMutex();
    shared.changed = SDL_CreateCond();
    shared.finished = SDL_CreateSemaphore(0);
    SDL_Thread* workers[kWorkers] = {};
    int started = 0;
    volatile int ticks = 0;
    SDL_TimerID timer = nullptr;
    bool ok = shared.lock != nullptr && shared.changed != nullptr && shared.finished != nullptr;
    if (ok) {
        timer = SDL_AddTimer(10, tick, const_cast<int*>(&ticks));
        ok = timer != nullptr;
    }
    for (; ok && started < kWorkers; ++started) {
        workers[started] = SDL_CreateThread(work, &shared);
        ok = workers[started] != nullptr;
    }
    if (!ok)
        --started;
    ok = ok && drawFrames(screen);
    // The main thread waits on the condition until every round is counted.
    if (ok && SDL_LockMutex(shared.lock) == 0) {
        while (shared.counter < kWorkers * kRounds)
            if (SDL_CondWaitTimeout(shared.changed, shared.lock, 1000) == -1)
                break;
        SDL_UnlockMutex(shared.lock);
    }
    const int entries = ok ? listFolder() : -1;
    for (int i = 0; i < started; ++i) {
        int status = 1;
        SDL_WaitThread(workers[i], &status);
        ok = ok && status == 0;
    }
    for (int i = 0; ok && i < kWorkers; ++i)
        ok = SDL_SemWaitTimeout(shared.finished, 1000) == 0;
    if (timer != nullptr)
        SDL_RemoveTimer(timer);
    if (shared.finished != nullptr)
        SDL_DestroySemaphore(shared.finished);
    if (shared.changed != nullptr)
        SDL_DestroyCond(shared.changed);
    if (shared.lock != nullptr)
        SDL_DestroyMutex(shared.lock);
    if (!ok)
        return 1;
    return shared.counter == kWorkers * kRounds && ticks > 0 && entries > 0 ? 0 : 1;
}

} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_JOYSTICK) != 0)
        return 1;
    int result = 1;
    SDL_Joystick* pad = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
    if (SDL_Surface* screen = SDL_SetVideoMode(640, 480, 16, SDL_SWSURFACE))
        result = run(screen);
    if (pad != nullptr)
        SDL_JoystickClose(pad);
    SDL_Quit();
    return result;
}
