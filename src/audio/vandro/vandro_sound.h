// The console's sound output: the system volume on the firmware's 0..30 scale.
// Shared by the game, the SDL audio driver and the desktop build, so its
// linkage is C.
#ifndef VANDRO_SOUND_H
#define VANDRO_SOUND_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Current output volume, 0..30; zero until the sound output starts.
extern int8_t vandroSoundVolume;

void vandroSoundSetVolume(int8_t v);
void vandroSoundVolumeIncrease(void);
void vandroSoundVolumeDecrease(void);
int8_t vandroSoundGetVolume(void);

// Hands the stored volume to the platform: the firmware on the console, the
// mixer's output gain on the desktop.
void _vandroSoundSetVolume(int8_t v);

// The sound output engine: three buffers in a ring between a client that
// fills them on demand and the firmware's wave-out device, driven by two
// kernel tasks of the engine's own (console only).

// The firmware's record for opening the wave-out device (8 bytes).
typedef struct waveout_args {
    uint32_t sample_rate; // frames per second
    uint16_t format;      // bits per sample
    uint8_t channel;      // interleaved channels, 1 or 2
    uint8_t volume;       // starting output volume, 0..30
} waveout_args;

typedef struct waveout_inst waveout_inst;

// Fills the whole buffer it is given; runs on the engine's update task.
typedef void (*vandroSoundCallback)(uint8_t* buffer, uint32_t len);

// Starts the engine paused. 0 on success; -1 when it could not start, in
// which case nothing is left running, open or allocated.
int vandroSoundInit(waveout_args waveformat, uint32_t bufsize, vandroSoundCallback callback);
// Returns once both tasks have ended and the device is closed.
void vandroSoundClose(void);
void vandroSoundPause(bool b);
bool vandroSoundIsPaused(void);
void vandroSoundClearBuffers(void);
const char* vandroSoundLastError(void);

#ifdef __cplusplus
}
#endif

#endif
