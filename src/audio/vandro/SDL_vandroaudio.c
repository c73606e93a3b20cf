/* SDL audio driver for the console. The device plays by itself: the sound
   output engine's update task calls FillSound for every buffer that is due,
   so SDL starts no audio thread and WaitAudio, PlayAudio and GetAudioBuf are
   never called. SDL's mixing callback runs under a kernel semaphore that the
   application takes through SDL_LockAudio. */
#include "SDL_config.h"

#include "SDL_audio.h"
#include "SDL_audio_c.h"
#include "SDL_error.h"
#include "SDL_vandroaudio.h"

#define VANDRO_DRIVER_NAME "vandro"

#define VANDRO_SAMPLE_BITS 16
#define VANDRO_MAX_CHANNELS 2
#define VANDRO_START_VOLUME 30
#define VANDRO_LOCK_TIMEOUT 1000 /* kernel ticks */

static int VANDRO_OpenAudio(_THIS, SDL_AudioSpec* spec);
static void VANDRO_WaitAudio(_THIS);
static void VANDRO_PlayAudio(_THIS);
static Uint8* VANDRO_GetAudioBuf(_THIS);
static void VANDRO_CloseAudio(_THIS);
static void VANDRO_LockAudio(_THIS);
static void VANDRO_UnlockAudio(_THIS);

/* The engine's callback carries no argument, so the open device is kept here. */
static SDL_AudioDevice* sdl_vandro_audiodevice = NULL;

static int Audio_Available(void) {
    return 1;
}

static void Audio_DeleteDevice(SDL_AudioDevice* device) {
    _free(device->hidden);
    _free(device);
}

static SDL_AudioDevice* Audio_CreateDevice(int devindex) {
    SDL_AudioDevice* this;

    (void)devindex;
    this = (SDL_AudioDevice*)_malloc(sizeof(SDL_AudioDevice));
    if (this == NULL) {
        SDL_Error(SDL_ENOMEM);
        return NULL;
    }
    SDL_memset(this, 0, sizeof(SDL_AudioDevice));
    this->hidden = (struct SDL_PrivateAudioData*)_malloc(sizeof(struct SDL_PrivateAudioData));
    if (this->hidden == NULL) {
        SDL_Error(SDL_ENOMEM);
        _free(this);
        return NULL;
    }
    SDL_memset(this->hidden, 0, sizeof(struct SDL_PrivateAudioData));

    this->OpenAudio = VANDRO_OpenAudio;
    this->WaitAudio = VANDRO_WaitAudio;
    this->PlayAudio = VANDRO_PlayAudio;
    this->GetAudioBuf = VANDRO_GetAudioBuf;
    this->CloseAudio = VANDRO_CloseAudio;
    this->LockAudio = VANDRO_LockAudio;
    this->UnlockAudio = VANDRO_UnlockAudio;
    this->free = Audio_DeleteDevice;
    return this;
}

AudioBootStrap VANDRO_bootstrap = {VANDRO_DRIVER_NAME, "Vandro WaveOut", Audio_Available,
                                   Audio_CreateDevice};

static void VANDRO_WaitAudio(_THIS) {
    (void)this;
}

static void VANDRO_PlayAudio(_THIS) {
    (void)this;
}

static Uint8* VANDRO_GetAudioBuf(_THIS) {
    (void)this;
    return NULL;
}

/* The device plays signed 16-bit little-endian samples only; every format
   SDL knows lists that one among its alternatives. */
static int SettleFormat(SDL_AudioSpec* spec, waveout_args* waveformat) {
    Uint16 requested = spec->format;
    Uint16 test_format = SDL_FirstAudioFormat(spec->format);
    int valid_datatype = 0;

    while (test_format != 0 && !valid_datatype) {
        spec->format = test_format;
        if (test_format == AUDIO_S16LSB) {
            waveformat->format = VANDRO_SAMPLE_BITS;
            valid_datatype = 1;
        } else {
            test_format = SDL_NextAudioFormat();
        }
    }
    if (!valid_datatype) {
        spec->format = requested;
    }
    return valid_datatype;
}

static int VANDRO_OpenAudio(_THIS, SDL_AudioSpec* spec) {
    waveout_args waveformat;

    SDL_memset(&waveformat, 0, sizeof(waveformat));
    if (!SettleFormat(spec, &waveformat)) {
        SDL_SetError("Unsupported audio format");
        return -1;
    }
    if (spec->channels > VANDRO_MAX_CHANNELS) {
        spec->channels = VANDRO_MAX_CHANNELS;
    }
    waveformat.sample_rate = (uint32_t)spec->freq;
    waveformat.channel = spec->channels;
    waveformat.volume = VANDRO_START_VOLUME;
    SDL_CalculateAudioSpec(spec);

    this->hidden->timed_out_locks = 0;
    this->hidden->audio_sem = OSSemCreate(1);
    if (this->hidden->audio_sem == NULL) {
        SDL_SetError("Unable to start Vandro Sound (audio_sem == NULL)");
        return -1;
    }
    if (vandroSoundInit(waveformat, spec->size, FillSound) < 0) {
        INT8U tempError;
        SDL_SetError("Unable to start Vandro Sound (init failed)");
        this->hidden->audio_sem = OSSemDel(this->hidden->audio_sem, OS_DEL_ALWAYS, &tempError);
        return -1;
    }
    /* Recorded before the engine is un-paused, which is when fills begin. */
    sdl_vandro_audiodevice = this;
    vandroSoundPause(false);
    return 1;
}

static void VANDRO_CloseAudio(_THIS) {
    INT8U tempError;

    /* Returns only once the update task has ended, so no fill can still be
       waiting on the semaphore deleted below. */
    vandroSoundClose();
    if (this->hidden->audio_sem != NULL) {
        this->hidden->audio_sem = OSSemDel(this->hidden->audio_sem, OS_DEL_ALWAYS, &tempError);
    }
    if (sdl_vandro_audiodevice == this) {
        sdl_vandro_audiodevice = NULL;
    }
}

/* Runs on the engine's update task and on the application's task alike. */
static void VANDRO_LockAudio(_THIS) {
    INT8U tempError = OS_ERR_NONE;
    OS_CPU_SR cpu_sr;

    if (this->hidden->audio_sem == NULL) {
        return;
    }
    OSSemPend(this->hidden->audio_sem, VANDRO_LOCK_TIMEOUT, &tempError);
    if (tempError != OS_ERR_NONE) {
        cpu_sr = OSCPUSaveSR();
        this->hidden->timed_out_locks++;
        OSCPURestoreSR(cpu_sr);
    }
}

/* Whichever of the overlapping holders unlocks first gives up its post: the
   count goes back to one only when the last of them has left. */
static void VANDRO_UnlockAudio(_THIS) {
    int owed = 1;
    OS_CPU_SR cpu_sr;

    if (this->hidden->audio_sem == NULL) {
        return;
    }
    cpu_sr = OSCPUSaveSR();
    if (this->hidden->timed_out_locks > 0) {
        this->hidden->timed_out_locks--;
        owed = 0;
    }
    OSCPURestoreSR(cpu_sr);
    if (owed) {
        OSSemPost(this->hidden->audio_sem);
    }
}

/* SDL built a converter when its caller did not accept the settled spec:
   the callback then writes into the converter's own buffer. */
static void FillConverted(SDL_AudioDevice* audio, Uint8* stream, Uint32 len) {
    Uint32 converted;

    SDL_LockAudio();
    audio->spec.callback(audio->spec.userdata, audio->convert.buf, audio->convert.len);
    SDL_UnlockAudio();
    if (SDL_ConvertAudio(&audio->convert) < 0 || audio->convert.len_cvt <= 0) {
        return;
    }
    /* The converter's length follows from SDL's rounding, not from the
       engine's buffer; never write past the buffer. */
    converted = (Uint32)audio->convert.len_cvt;
    SDL_memcpy(stream, audio->convert.buf, converted < len ? converted : len);
}

void FillSound(Uint8* stream, Uint32 len) {
    SDL_AudioDevice* audio = sdl_vandro_audiodevice;

    if (audio == NULL) {
        SDL_memset(stream, 0, len);
        return;
    }
    SDL_memset(stream, audio->spec.silence, len);
    if (!audio->enabled || audio->paused) {
        return;
    }
    if (audio->convert.needed) {
        FillConverted(audio, stream, len);
    } else {
        SDL_LockAudio();
        audio->spec.callback(audio->spec.userdata, stream, (int)len);
        SDL_UnlockAudio();
    }
}
