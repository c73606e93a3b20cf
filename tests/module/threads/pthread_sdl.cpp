// SDL's threads and the POSIX threads are the same kernel tasks: a program
// may mix them. Each case reports "pthread: sdl CASE ok" (or FAIL).
#include "SDL.h"
#include "SDL_thread.h"

#include <errno.h>
#include <pthread.h>
#include <semaphore.h>

#include "runtime/debug.h"

namespace {

struct Case {
    const char* name;
    bool (*run)();
};

pthread_t mainSelf;
pthread_mutex_t checked;
pthread_key_t key;
int destroyedOnSdlThread;
int sdlAnswers[4];

void countDestroyed(void*) {
    ++destroyedOnSdlThread;
}

// On an SDL thread: its own pthread_self, the main task's error-checking
// mutex refused to it, a key value of its own destroyed when it ends.
int sdlBody(void*) {
    sdlAnswers[0] = pthread_equal(pthread_self(), mainSelf) ? 1 : 0;
    sdlAnswers[1] = pthread_mutex_unlock(&checked);
    sdlAnswers[2] = pthread_mutex_trylock(&checked);
    sdlAnswers[3] = pthread_getspecific(key) == nullptr ? 0 : 1;
    pthread_setspecific(key, &key);
    return 3;
}

bool posixCallsOnAnSdlThread() {
    mainSelf = pthread_self();
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_init(&checked, &attr);
    pthread_key_create(&key, countDestroyed);
    pthread_setspecific(key, &mainSelf);
    pthread_mutex_lock(&checked);
    SDL_Thread* thread = SDL_CreateThread(sdlBody, nullptr);
    if (thread == nullptr)
        return false;
    int status = 0;
    SDL_WaitThread(thread, &status);
    pthread_mutex_unlock(&checked);
    return status == 3 && sdlAnswers[0] == 0 && sdlAnswers[1] == EPERM &&
           sdlAnswers[2] == EBUSY && sdlAnswers[3] == 0 && destroyedOnSdlThread == 1 &&
           pthread_getspecific(key) == &mainSelf;
}

// A POSIX thread waits on SDL's semaphore and takes SDL's mutex, which the
// main task holds until it posts.
SDL_sem* sdlSem;
SDL_mutex* sdlMutex;
int posixSaw;

void* posixBody(void*) {
    if (SDL_SemWait(sdlSem) != 0 || SDL_mutexP(sdlMutex) != 0)
        return nullptr;
    posixSaw = 1;
    SDL_mutexV(sdlMutex);
    return &posixSaw;
}

bool sdlLocksOnAPosixThread() {
    sdlSem = SDL_CreateSemaphore(0);
    sdlMutex = SDL_CreateMutex();
    pthread_t t;
    if (sdlSem == nullptr || sdlMutex == nullptr ||
        pthread_create(&t, nullptr, posixBody, nullptr) != 0)
        return false;
    SDL_mutexP(sdlMutex);
    SDL_SemPost(sdlSem);
    SDL_Delay(30); // the thread runs, and waits on the mutex
    const bool waited = posixSaw == 0;
    SDL_mutexV(sdlMutex);
    void* result = nullptr;
    pthread_join(t, &result);
    SDL_DestroySemaphore(sdlSem);
    SDL_DestroyMutex(sdlMutex);
    return waited && posixSaw == 1 && result == &posixSaw;
}

// Both kinds share one band of priorities: together they run out where
// either alone would.
int waitForever(void* sem) {
    SDL_SemWait(static_cast<SDL_sem*>(sem));
    return 0;
}
void* waitForeverPosix(void* sem) {
    SDL_SemWait(static_cast<SDL_sem*>(sem));
    return nullptr;
}

bool oneBandOfPriorities() {
    SDL_sem* gate = SDL_CreateSemaphore(0);
    SDL_Thread* sdl[26];
    pthread_t posix[40];
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, PTHREAD_STACK_MIN * 2);
    int sdlCount = 0, posixCount = 0, error = 0;
    for (; sdlCount < 26; ++sdlCount)
        if ((sdl[sdlCount] = SDL_CreateThread(waitForever, gate)) == nullptr)
            break;
    for (; posixCount < 40; ++posixCount)
        if ((error = pthread_create(&posix[posixCount], &attr, waitForeverPosix, gate)) != 0)
            break;
    for (int i = 0; i < sdlCount + posixCount; ++i)
        SDL_SemPost(gate);
    for (int i = 0; i < sdlCount; ++i)
        SDL_WaitThread(sdl[i], nullptr);
    for (int i = 0; i < posixCount; ++i)
        pthread_join(posix[i], nullptr);
    SDL_DestroySemaphore(gate);
    return sdlCount == 26 && posixCount < 40 && error == EAGAIN;
}

const Case cases[] = {
    {"posix_calls_on_an_sdl_thread", posixCallsOnAnSdlThread},
    {"sdl_locks_on_a_posix_thread", sdlLocksOnAPosixThread},
    {"one_band_of_priorities", oneBandOfPriorities},
};

} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_TIMER) != 0)
        return 2;
    int failures = 0;
    for (const Case& c : cases) {
        const bool ok = c.run();
        debug_printf("pthread: sdl %s %s\n", c.name, ok ? "ok" : "FAIL");
        failures += ok ? 0 : 1;
    }
    SDL_Quit();
    return failures == 0 ? 0 : 1;
}
