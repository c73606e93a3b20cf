// The SDL audio driver inside the console's SDL, on the real kernel: SDL
// finds it by name, opens it with a converter (8-bit unsigned mono asked for,
// 16-bit signed played), keeps the mixing callback silent while SDL is
// paused, and its lock still admits one holder at a time after a lock wait
// has run out. The callback writes 0xC0 everywhere, which SDL converts to
// 16384; the test that runs this module reads the device's output back.
#include <string.h>

#include "SDL.h"
#include "kernel_probe.h"
#include "module_check.h"
#include "vandro_sound.h"

namespace {

const Uint16 unknownFormat = 0x7777;
const uint16_t lockTimeout = 1000; // ticks, the driver's

volatile uint32_t calls;
volatile int lastLen;

void appFill(void*, Uint8* stream, int len) {
    ++calls;
    lastLen = len;
    memset(stream, 0xC0, static_cast<size_t>(len));
}

SDL_AudioSpec wanted(Uint16 format) {
    SDL_AudioSpec spec;
    memset(&spec, 0, sizeof spec);
    spec.freq = 22050;
    spec.format = format;
    spec.channels = 1;
    spec.samples = 1024;
    spec.callback = appFill;
    return spec;
}

void openWithConverter() {
    char name[32] = "";
    SDL_AudioDriverName(name, sizeof name);
    checkText(name, "vandro", "audio driver name");

    SDL_AudioSpec spec = wanted(AUDIO_U8);
    checkEqual(SDL_OpenAudio(&spec, nullptr), 0, "SDL_OpenAudio");
    checkEqual(vandroSoundGetVolume(), 30, "engine volume after open");
    checkThat(!vandroSoundIsPaused(), "engine playing after open");

    OSTimeDly(20);
    checkEqual(calls, 0, "callbacks while SDL is paused");
    SDL_PauseAudio(0);
    OSTimeDly(20);
    checkThat(calls > 0, "callbacks once SDL plays");
    checkEqual(lastLen, 1024, "callback length, in the format asked for");
}

void lockAfterATimeOut() {
    // Held past the driver's time-out: the mixing goes on regardless.
    SDL_LockAudio();
    uint32_t before = calls;
    OSTimeDly(lockTimeout + 100);
    checkThat(calls > before, "a lock wait that runs out goes on");
    SDL_UnlockAudio();
    OSTimeDly(5);

    // From then on the lock must keep the mixing out again.
    SDL_LockAudio();
    before = calls;
    OSTimeDly(200);
    checkEqual(calls, before, "callbacks while the application holds the lock");
    SDL_UnlockAudio();
    OSTimeDly(10);
    checkThat(calls > before, "callbacks once the lock is released");
}

void closeAndRefuseUnknownFormat() {
    SDL_CloseAudio();
    uint32_t closed = calls;
    checkThat(priorityFree(5) && priorityFree(6), "engine tasks ended by SDL_CloseAudio");
    OSTimeDly(10);
    checkEqual(calls, closed, "callbacks after close");

    SDL_AudioSpec spec = wanted(unknownFormat);
    checkEqual(SDL_OpenAudio(&spec, nullptr), -1, "SDL_OpenAudio with an unknown format");
    checkText(SDL_GetError(), "Unsupported audio format", "error of an unknown format");
    checkThat(priorityFree(5) && priorityFree(6), "no engine task after a refused open");
}

} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        checkThat(false, "SDL_Init");
        return checkFailures();
    }
    openWithConverter();
    lockAfterATimeOut();
    closeAndRefuseUnknownFormat();
    SDL_Quit();
    note(checkFailures() == 0 ? "audio driver: all checks passed" : "audio driver: checks failed");
    return checkFailures();
}
