/* SDL audio driver for the console's wave-out device, fed by the sound
   output engine. Compiled into SDL, hence C. */
#ifndef _SDL_vandroaudio_h
#define _SDL_vandroaudio_h

#include "SDL_sysaudio.h"
#include "vandro_firmware.h"
#include "vandro_sound.h"

#define _THIS SDL_AudioDevice* this

struct SDL_PrivateAudioData {
    /* Excludes the mixing callback from the application's locked sections. */
    OS_EVENT* audio_sem;
    /* Lock waits that ran out without the semaphore; the unlock matching
       each of them must not post, or the semaphore would admit two holders
       from then on. */
    Uint32 timed_out_locks;
};

/* The engine's data callback: one whole buffer from SDL's audio callback. */
extern void FillSound(Uint8* stream, Uint32 len);

#endif /* _SDL_vandroaudio_h */
