/*
 * Implements the C functions the audio driver calls by forwarding each to the DriverFakes object
 * in current, which the constructor sets and the destructor clears, so one instance must be live
 * before any call. Semaphores are heap records whose addresses serve as OS_EVENT handles; the SDL
 * format helpers walk a list taken from alternatives; the engine calls record their arguments.
 */
#include "driver_fakes.h"

#include <cstdarg>
#include <cstdio>

#include <gtest/gtest.h>

namespace audio_test {

namespace {
const INT8U osErrTimeout = 10;
} // namespace

DriverFakes* DriverFakes::current = nullptr;

DriverFakes::DriverFakes() {
    current = this;
}
DriverFakes::~DriverFakes() {
    current = nullptr;
}

OS_EVENT* DriverFakes::semCreate(INT16U count) {
    log.push_back("OSSemCreate " + std::to_string(count));
    if (failSemCreate) {
        return nullptr;
    }
    // Each Sem has its own unique_ptr so its address, the handle, stays fixed as sems_ grows;
    // deleted ones stay listed so later use is caught.
    sems_.push_back(std::make_unique<Sem>(Sem{count, false}));
    return reinterpret_cast<OS_EVENT*>(sems_.back().get());
}

// Matches by address; a deleted or unknown handle adds a test failure naming the caller, and only
// an unknown one returns null.
DriverFakes::Sem* DriverFakes::find(OS_EVENT* sem, const char* who) {
    for (auto& s : sems_) {
        if (reinterpret_cast<OS_EVENT*>(s.get()) == sem) {
            if (s->deleted) {
                ADD_FAILURE() << who << " on a deleted semaphore";
            }
            return s.get();
        }
    }
    ADD_FAILURE() << who << " on a semaphore never created";
    return nullptr;
}

void DriverFakes::semPend(OS_EVENT* sem, INT16U timeout, INT8U* err) {
    log.push_back("OSSemPend " + std::to_string(timeout));
    Sem* s = find(sem, "OSSemPend");
    // Takes a unit when one is left; a null from find reports the time-out as well.
    if (s != nullptr && s->count > 0) {
        --s->count;
        *err = OS_ERR_NONE;
    } else {
        *err = osErrTimeout;
    }
}

void DriverFakes::semPost(OS_EVENT* sem) {
    log.push_back("OSSemPost");
    Sem* s = find(sem, "OSSemPost");
    if (s != nullptr) {
        ++s->count;
    }
}

OS_EVENT* DriverFakes::semDel(OS_EVENT* sem, INT8U opt, INT8U* err) {
    log.push_back("OSSemDel " + std::to_string(opt));
    Sem* s = find(sem, "OSSemDel");
    if (s != nullptr) {
        s->deleted = true;
    }
    *err = OS_ERR_NONE;
    return nullptr;
}

int DriverFakes::semCount() const {
    // Both queries look at the most recently created semaphore; -1 means none was created.
    return sems_.empty() ? -1 : sems_.back()->count;
}

bool DriverFakes::semDeleted() const {
    return !sems_.empty() && sems_.back()->deleted;
}

Uint16 DriverFakes::firstFormat(Uint16 format) {
    // The list for the requested format replaces any earlier one, and the walk yields its entries
    // then 0: with alternatives[A] = {B, C}, firstFormat(A) gives B, then C, then 0; an unlisted
    // format gives 0 at once.
    auto it = alternatives.find(format);
    formats_ = it == alternatives.end() ? std::vector<Uint16>{} : it->second;
    nextFormat_ = 0;
    return nextFormat();
}

Uint16 DriverFakes::nextFormat() {
    return nextFormat_ < formats_.size() ? formats_[nextFormat_++] : 0;
}

} // namespace audio_test

using audio_test::DriverFakes;

extern "C" {

OS_EVENT* OSSemCreate(INT16U cnt) {
    return DriverFakes::current->semCreate(cnt);
}

void OSSemPend(OS_EVENT* pevent, INT16U timeout, INT8U* perr) {
    DriverFakes::current->semPend(pevent, timeout, perr);
}

INT8U OSSemPost(OS_EVENT* pevent) {
    DriverFakes::current->semPost(pevent);
    return OS_ERR_NONE;
}

OS_EVENT* OSSemDel(OS_EVENT* pevent, INT8U opt, INT8U* perr) {
    return DriverFakes::current->semDel(pevent, opt, perr);
}

OS_CPU_SR OSCPUSaveSR(void) {
    return static_cast<OS_CPU_SR>(++DriverFakes::current->criticalDepth);
}

void OSCPURestoreSR(OS_CPU_SR) {
    --DriverFakes::current->criticalDepth;
}

int vandroSoundInit(waveout_args waveformat, uint32_t bufsize, vandroSoundCallback callback) {
    DriverFakes& f = *DriverFakes::current;
    f.log.push_back("vandroSoundInit");
    f.initFormat = waveformat;
    f.initSize = bufsize;
    f.callback = callback;
    return f.initResult;
}

void vandroSoundPause(bool b) {
    DriverFakes::current->log.push_back(b ? "vandroSoundPause 1" : "vandroSoundPause 0");
}

void vandroSoundClose(void) {
    DriverFakes::current->log.push_back("vandroSoundClose");
}

// SDL core.

void SDL_SetError(const char* fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    DriverFakes::current->error = text;
}

void SDL_Error(SDL_errorcode code) {
    DriverFakes::current->errorCodes.push_back(code);
}

Uint16 SDL_FirstAudioFormat(Uint16 format) {
    return DriverFakes::current->firstFormat(format);
}

Uint16 SDL_NextAudioFormat(void) {
    return DriverFakes::current->nextFormat();
}

void SDL_CalculateAudioSpec(SDL_AudioSpec* spec) {
    // The low byte of an SDL format is its bits per sample: 16-bit stereo with 1024 samples gives
    // 16 / 8 * 2 * 1024 = 4096 bytes. Only AUDIO_U8 gets the 0x80 silence byte.
    spec->silence = spec->format == AUDIO_U8 ? 0x80 : 0x00;
    spec->size = static_cast<Uint32>((spec->format & 0xFF) / 8) * spec->channels * spec->samples;
}

void SDL_LockAudio(void) {
    SDL_AudioDevice* d = DriverFakes::current->lockedDevice;
    if (d != nullptr && d->LockAudio != nullptr) {
        d->LockAudio(d);
    }
}

void SDL_UnlockAudio(void) {
    SDL_AudioDevice* d = DriverFakes::current->lockedDevice;
    if (d != nullptr && d->UnlockAudio != nullptr) {
        d->UnlockAudio(d);
    }
}

// Widens every byte into two, the way a conversion to a format twice as
// wide grows the data.
int SDL_ConvertAudio(SDL_AudioCVT* cvt) {
    // The semaphore count is recorded at the moment of conversion for tests to inspect.
    DriverFakes::current->semCountAtConvert = DriverFakes::current->semCount();
    // Going from the end keeps each byte readable until it is copied: with len 2 and buf ab, the
    // result is aabb; buf must hold 2 * len bytes.
    for (int i = cvt->len - 1; i >= 0; --i) {
        cvt->buf[2 * i] = cvt->buf[i];
        cvt->buf[2 * i + 1] = cvt->buf[i];
    }
    cvt->len_cvt = 2 * cvt->len;
    return 0;
}

} // extern "C"
