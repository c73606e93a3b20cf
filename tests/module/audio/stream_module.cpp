// Plays numbered buffers through the sound engine on the real kernel and
// wave-out device: fill n sets every sample to n. The test that runs this
// module reads the device's output back and expects the numbers in order,
// each exactly once, after the zeros of the buffers cleared at start.
#include "module_check.h"
#include "vandro_firmware.h"
#include "vandro_sound.h"

namespace {

const uint32_t frames = 1024;
const uint32_t bufSize = frames * 2 * 2;
const uint32_t wanted = 40;

volatile uint32_t fills;

void fillNumbered(uint8_t* buffer, uint32_t len) {
    ++fills;
    int16_t* samples = reinterpret_cast<int16_t*>(buffer);
    for (uint32_t i = 0; i < len / 2; ++i) {
        samples[i] = static_cast<int16_t>(fills);
    }
}

} // namespace

int main(int, char**) {
    // Full volume: the device then passes the samples through unscaled.
    checkEqual(vandroSoundInit(waveout_args{44100, 16, 2, 30}, bufSize, fillNumbered), 0, "init");
    vandroSoundPause(false);
    for (int tick = 0; tick < 1000 && fills < wanted; ++tick) {
        OSTimeDly(1);
    }
    checkThat(fills >= wanted, "the engine keeps asking for data");
    vandroSoundClose();
    note(checkFailures() == 0 ? "audio stream: all checks passed" : "audio stream: checks failed");
    return checkFailures();
}
