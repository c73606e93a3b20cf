// The desktop's system volume: a post-mix gain installed when audio opens.
// SDL_mixer is replaced by a fake that keeps the post-mix hook, so the gain
// can be run on a buffer of samples.
#include "vandro_sound.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <vector>

extern "C" int __wrap_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize);

namespace {

struct FakeMixer {
    bool openFails = false;
    bool silentDriverWorks = false; // the fallback to no sound
    int silentFallbacks = 0;
    Uint16 format = AUDIO_S16SYS;
    void (*postMix)(void*, Uint8*, int) = nullptr;
};

FakeMixer& mixer() {
    static FakeMixer m;
    return m;
}

} // namespace

extern "C" int __real_Mix_OpenAudio(int, Uint16 format, int, int) {
    if (mixer().openFails) {
        return -1;
    }
    mixer().format = format;
    return 0;
}

extern "C" char* SDL_GetError() {
    static char text[] = "no such device";
    return text;
}

bool desktopPlaySilently(const char*) {
    mixer().silentFallbacks++;
    if (mixer().silentDriverWorks) {
        mixer().openFails = false;
    }
    return mixer().silentDriverWorks;
}

extern "C" int Mix_QuerySpec(int* frequency, Uint16* format, int* channels) {
    *frequency = 44100;
    *format = mixer().format;
    *channels = 2;
    return 1;
}

extern "C" void Mix_SetPostMix(void (*mix)(void*, Uint8*, int), void*) {
    mixer().postMix = mix;
}

namespace {

class DesktopVolume : public testing::Test {
  protected:
    void SetUp() override {
        mixer() = FakeMixer{};
        vandroSoundVolume = 0;
    }
    std::vector<int16_t> mix(std::vector<int16_t> samples) {
        mixer().postMix(nullptr, reinterpret_cast<Uint8*>(samples.data()),
                        static_cast<int>(samples.size() * sizeof(int16_t)));
        return samples;
    }
};

TEST_F(DesktopVolume, OpeningAudioStartsAtFullVolume) {
    ASSERT_EQ(__wrap_Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024), 0);
    EXPECT_EQ(vandroSoundGetVolume(), 30);
    ASSERT_NE(mixer().postMix, nullptr);
    EXPECT_EQ(mix({1000, -1000, 32767, -32768}),
              (std::vector<int16_t>{1000, -1000, 32767, -32768}));
}

TEST_F(DesktopVolume, StepsScaleTheMixedSamples) {
    ASSERT_EQ(__wrap_Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024), 0);
    for (int i = 0; i < 15; i++) {
        vandroSoundVolumeDecrease();
    }
    EXPECT_EQ(mix({1000, -1000, 32767, -32768}), (std::vector<int16_t>{500, -500, 16383, -16384}));
    vandroSoundSetVolume(0);
    EXPECT_EQ(mix({1000, -1000, 32767, -32768}), (std::vector<int16_t>{0, 0, 0, 0}));
    vandroSoundVolumeIncrease();
    EXPECT_EQ(mix({3000, -32768}), (std::vector<int16_t>{100, -1092}));
}

TEST_F(DesktopVolume, FailedOpenSeedsNothing) {
    mixer().openFails = true;
    EXPECT_LT(__wrap_Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024), 0);
    EXPECT_EQ(mixer().postMix, nullptr);
    EXPECT_EQ(vandroSoundGetVolume(), 0);
    EXPECT_EQ(mixer().silentFallbacks, 1);
}

// No usable sound device: the game plays on, silently, with the volume set.
TEST_F(DesktopVolume, AFailedOpenPlaysOnWithoutSound) {
    mixer().openFails = true;
    mixer().silentDriverWorks = true;
    EXPECT_EQ(__wrap_Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024), 0);
    EXPECT_EQ(mixer().silentFallbacks, 1);
    EXPECT_NE(mixer().postMix, nullptr);
    EXPECT_EQ(vandroSoundGetVolume(), 30);
}

// A mixer that could not get 16-bit samples is left alone rather than garbled.
TEST_F(DesktopVolume, OtherSampleFormatsGetNoGain) {
    ASSERT_EQ(__wrap_Mix_OpenAudio(44100, AUDIO_U8, 2, 1024), 0);
    EXPECT_EQ(mixer().postMix, nullptr);
    EXPECT_EQ(vandroSoundGetVolume(), 30);
}

} // namespace
