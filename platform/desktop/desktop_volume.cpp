// The system volume on the desktop: a gain of volume/30 on the mixer's output,
// so that L and R are audible as on the console. SDL_mixer calls the post-mix
// hook on the audio thread, hence the atomic.
#include "desktop_platform.h"
#include "vandro_sound.h"

#include <SDL_mixer.h>
#include <atomic>
#include <stdint.h>

namespace {

const int volumeScale = 30;
// The console's audio driver opens at full volume; the desktop does the same.
const int8_t startVolume = 30;

std::atomic<int> appliedVolume{startVolume};

void applyGain(void*, Uint8* stream, int length) {
    int volume = appliedVolume.load(std::memory_order_relaxed);
    if (volume >= volumeScale) {
        return;
    }
    int16_t* samples = reinterpret_cast<int16_t*>(stream);
    int count = length / static_cast<int>(sizeof(int16_t));
    for (int i = 0; i < count; i++) {
        samples[i] = static_cast<int16_t>(samples[i] * volume / volumeScale);
    }
}

bool mixesSigned16() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0 && format == AUDIO_S16SYS;
}

} // namespace

extern "C" void _vandroSoundSetVolume(int8_t v) {
    appliedVolume.store(v, std::memory_order_relaxed);
}

extern "C" int __real_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize);

// Linked with -Wl,--wrap=Mix_OpenAudio: the game opens audio as on the console,
// and this is where the desktop's audio driver work happens.
extern "C" int __wrap_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    int result = __real_Mix_OpenAudio(frequency, format, channels, chunksize);
    // A device that is listed but cannot be opened: play on without sound.
    if (result < 0 && desktopPlaySilently(Mix_GetError())) {
        result = __real_Mix_OpenAudio(frequency, format, channels, chunksize);
    }
    if (result < 0) {
        return result;
    }
    if (mixesSigned16()) {
        Mix_SetPostMix(applyGain, nullptr);
    }
    vandroSoundSetVolume(startVolume);
    return result;
}
