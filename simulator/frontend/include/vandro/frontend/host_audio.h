#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vandro::frontend {

class SdlSubsystem;

// The host's sound device, fed with signed 16-bit interleaved samples that
// already carry the system volume. Samples beyond `maxQueuedFrames` waiting
// to be played are dropped rather than let the delay grow without bound
// (a run faster than real time would otherwise queue forever).
class HostAudio {
  public:
    // Throws Error when SDL has no audio device to give (the caller then runs
    // without sound).
    // maxQueuedFrames 0 means half a second of sound.
    HostAudio(int sampleRate, int channels, size_t maxQueuedFrames = 0);
    ~HostAudio();
    HostAudio(const HostAudio&) = delete;
    HostAudio& operator=(const HostAudio&) = delete;

    // `count` samples, a multiple of channels(). Returns false when dropped.
    bool push(const int16_t* samples, size_t count);

    size_t queuedFrames() const;
    uint64_t droppedFrames() const { return dropped_; }
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }

  private:
    std::unique_ptr<SdlSubsystem> sdl_;
    uint32_t device_ = 0;
    int rate_;
    int channels_;
    size_t maxQueued_;
    uint64_t dropped_ = 0;
};

} // namespace vandro::frontend
