/* Stuck with the sound open, on a line the tests find by its "stuck:" mark,
   two calls below main; the spinning one inside an inlined function, whose
   call line names the caller's frame. */
#include <SDL.h>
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

__attribute__((noinline)) static void getStuck(void) {
#if STUCK_SPINNING
    spin();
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
