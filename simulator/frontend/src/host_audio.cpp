/*
 * Plays interleaved 16-bit samples through an SDL audio device in push mode. The constructor
 * checks the format, brings up the SDL audio subsystem and opens an unpaused device. Each push
 * queues whole frames only while the device's queue stays under a limit, and counts the rest as
 * dropped.
 */
#include "vandro/frontend/host_audio.h"

#include "alsa_quiet.h"
#include "sdl_subsystem.h"
#include "vandro/frontend/error.h"

#include <SDL.h>

namespace vandro::frontend {

HostAudio::HostAudio(int sampleRate, int channels, size_t maxQueuedFrames)
    : rate_(sampleRate), channels_(channels),
      maxQueued_(maxQueuedFrames ? maxQueuedFrames : static_cast<size_t>(sampleRate) / 2) {
    if (sampleRate <= 0 || channels <= 0 || channels > 8)
        throw Error("cannot play sound: unsupported format");
    quietAlsaMessages();
    sdl_ = std::make_unique<SdlSubsystem>(SDL_INIT_AUDIO, "cannot play sound");
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    // Device buffer size in frames per callback.
    want.samples = 1024;
    // SDL converts to whatever the device takes; we always push our own format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0)
        throw Error(sdlFailure("cannot play sound"));
    // Unpauses the device so that queued samples start playing straight away.
    SDL_PauseAudioDevice(device_, 0);
}

HostAudio::~HostAudio() {
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
}

// All or nothing: a push that would overflow the limit, or that SDL refuses, queues none of its
// frames and adds them all to dropped_. Samples beyond the last whole frame are ignored.
bool HostAudio::push(const int16_t* samples, size_t count) {
    const size_t frames = count / static_cast<size_t>(channels_);
    if (queuedFrames() + frames > maxQueued_) {
        dropped_ += frames;
        return false;
    }
    const auto bytes = static_cast<Uint32>(frames * channels_ * sizeof(int16_t));
    if (SDL_QueueAudio(device_, samples, bytes) != 0) {
        dropped_ += frames;
        return false;
    }
    return true;
}

size_t HostAudio::queuedFrames() const {
    // Converts queued bytes to frames; 4096 bytes in stereo is 1024 frames.
    return SDL_GetQueuedAudioSize(device_) / (sizeof(int16_t) * static_cast<size_t>(channels_));
}

} // namespace vandro::frontend
