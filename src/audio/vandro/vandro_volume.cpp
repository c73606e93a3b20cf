// The system volume's range and steps. Every platform applies the volume
// through _vandroSoundSetVolume, so the clamping lives here once.
#include "vandro_sound.h"

static const int8_t volumeMin = 0;
static const int8_t volumeMax = 30;

int8_t vandroSoundVolume = 0;

extern "C" void vandroSoundSetVolume(int8_t v) {
    if (v < volumeMin) {
        vandroSoundVolume = volumeMin;
    } else if (v > volumeMax) {
        vandroSoundVolume = volumeMax;
    } else {
        vandroSoundVolume = v;
    }
    _vandroSoundSetVolume(vandroSoundVolume);
}

// Applied even when already at the top, so a press always reaches the device.
extern "C" void vandroSoundVolumeIncrease(void) {
    if (vandroSoundVolume < volumeMax) {
        vandroSoundVolume = static_cast<int8_t>(vandroSoundVolume + 1);
    }
    if (vandroSoundVolume > volumeMax) {
        vandroSoundVolume = volumeMax;
    }
    _vandroSoundSetVolume(vandroSoundVolume);
}

extern "C" void vandroSoundVolumeDecrease(void) {
    if (vandroSoundVolume > volumeMin) {
        vandroSoundVolume = static_cast<int8_t>(vandroSoundVolume - 1);
    }
    if (vandroSoundVolume < volumeMin) {
        vandroSoundVolume = volumeMin;
    }
    _vandroSoundSetVolume(vandroSoundVolume);
}

extern "C" int8_t vandroSoundGetVolume(void) {
    return vandroSoundVolume;
}
