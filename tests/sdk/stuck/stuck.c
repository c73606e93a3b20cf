/* Stuck with the sound open, on a line the tests find by its "stuck:" mark,
   two calls below main; the spinning one inside an inlined function, whose
   call line names the caller's frame; the locked one in two SDL threads that
   each hold one SDL mutex and wait for the other's. */
#include <SDL.h>
#include <SDL_thread.h>
#include <runtime/firmware.h>

#include <string.h>

static volatile unsigned spins;

static void silence(void* user, Uint8* stream, int length) {
    (void)user;
    memset(stream, 0, (size_t)length);
}

static inline __attribute__((always_inline)) void turn(void) {
    spins = spins + 1;
}

__attribute__((noinline)) static void spin(void) {
    for (;;)
        turn(); /* stuck: spinning */
}

__attribute__((noinline)) static void waitForEver(void) {
    uint8_t err;
    void* never = OSSemCreate(0);
    OSSemPend(never, 0, &err); /* stuck: waiting */
}

SDL_mutex* lockA;
SDL_mutex* lockB;

static int takeAThenB(void* unused) {
    (void)unused;
    SDL_mutexP(lockA);
    SDL_Delay(50); /* the other thread takes lockB meanwhile */
    SDL_mutexP(lockB); /* stuck: a then b */
    SDL_mutexV(lockB);
    SDL_mutexV(lockA);
    return 0;
}

static int takeBThenA(void* unused) {
    (void)unused;
    SDL_mutexP(lockB);
    SDL_Delay(50);
    SDL_mutexP(lockA); /* stuck: b then a */
    SDL_mutexV(lockA);
    SDL_mutexV(lockB);
    return 0;
}

__attribute__((noinline)) static void lockUp(void) {
    SDL_Thread* first;
    SDL_Thread* second;
    lockA = SDL_CreateMutex();
    lockB = SDL_CreateMutex();
    first = SDL_CreateThread(takeAThenB, NULL);
    second = SDL_CreateThread(takeBThenA, NULL);
    SDL_WaitThread(first, NULL); /* stuck: joining */
    SDL_WaitThread(second, NULL);
}

__attribute__((noinline)) static void getStuck(void) {
#if STUCK_SPINNING
    spin();
#elif STUCK_LOCKED
    lockUp();
#else
    waitForEver();
#endif
}

int main(int argc, char* argv[]) {
    SDL_AudioSpec want;
    (void)argc;
    (void)argv;
    memset(&want, 0, sizeof want);
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = silence;
    if (SDL_Init(SDL_INIT_AUDIO) < 0 || SDL_OpenAudio(&want, NULL) < 0)
        return 1;
    SDL_PauseAudio(0);
    SDL_Delay(100);
    getStuck();
    SDL_CloseAudio();
    SDL_Quit();
    return 0;
}
