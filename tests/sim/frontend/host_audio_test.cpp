/*
 * Tests HostAudio, which opens SDL audio with a rate and channel count and queues interleaved
 * 16-bit samples. Here the audio driver is forced by a hint. A push that would overfill the queue
 * is refused whole and counted as dropped, and a missing driver or a zero rate or channel count
 * throws Error.
 */
#include "vandro/frontend/error.h"
#include "vandro/frontend/host_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vandro::frontend;

namespace {

void useDriver(const char* name) {
    // SDL_HINT_OVERRIDE makes this driver name win over a value set in the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name, SDL_HINT_OVERRIDE);
}

} // namespace

TEST(HostAudio, QueuesSoundAndDropsWhatWouldOverfillTheQueue) {
    useDriver("dummy");
    HostAudio audio(44100, 2, 4096);
    EXPECT_EQ(audio.sampleRate(), 44100);
    EXPECT_EQ(audio.channels(), 2);

    const std::vector<int16_t> chunk(2 * 1024, 1000);
    // push() counts samples, not frames: 2048 samples over 2 channels is 1024 frames.
    EXPECT_TRUE(audio.push(chunk.data(), chunk.size()));
    EXPECT_LE(audio.queuedFrames(), 1024u);

    const std::vector<int16_t> tooMuch(2 * 5000, 1000);
    // The whole 5000-frame push is refused and counted, not only the part that does not fit, and
    // the earlier queue is left as it was.
    EXPECT_FALSE(audio.push(tooMuch.data(), tooMuch.size()));
    EXPECT_EQ(audio.droppedFrames(), 5000u);
    EXPECT_LE(audio.queuedFrames(), 1024u);
}

TEST(HostAudio, NoDeviceIsAClearError) {
    useDriver("no-such-driver");
    try {
        HostAudio audio(44100, 2);
        ADD_FAILURE() << "opened sound without a device";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot play sound: ", 0), 0u) << e.what();
    }
    // A failed open must leave SDL's audio subsystem shut down again.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(HostAudio, RefusesFormatsItCannotPlay) {
    useDriver("dummy");
    EXPECT_THROW(HostAudio(0, 2), Error);
    EXPECT_THROW(HostAudio(44100, 0), Error);
}
