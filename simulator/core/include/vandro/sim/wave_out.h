#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

namespace vandro::sim {

class GuestMemory;
class HostIo;
class Kernel;
class Schedule;
class VirtualClock;

// The opening record as the module lays it out in guest memory.
struct WaveFormat {
    uint32_t sampleRate = 0;
    uint16_t bits = 0;
    uint8_t channels = 0;
    uint8_t volume = 0;

    static WaveFormat read(const GuestMemory& memory, uint32_t address);
    bool valid() const;
    uint32_t frameBytes() const { return bits / 8u * channels; }
};

// The wave-out device: takes each written buffer by copying it into a short
// queue, blocks the writer while the queue is full, and plays the queue at
// the opened rate in virtual time. Output leaves as 16-bit stereo with the
// system volume applied. An underrun is a gap: the queue ran dry and more
// sound came later.
class WaveOut {
  public:
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
    static constexpr int kMaxVolume = 30;

    WaveOut(GuestMemory& memory, Kernel& kernel, VirtualClock& clock, HostIo& host,
            unsigned queueDepth);

    // The device handle, or 0 when the record is unusable or the device is
    // already open.
    uint32_t open(const WaveFormat& format);
    // 0 when taken (perhaps after the caller waited), negative for a bad handle.
    int32_t write(uint32_t handle, uint32_t buffer, uint32_t bytes);
    // Waits for the queue to play out, then closes; negative for a bad handle.
    int32_t close(uint32_t handle);

    void setVolume(int volume);
    int volume() const { return volume_; }

    // Each drained buffer is reported up to `spread` cycles late, by draws
    // from `schedule`; the sound itself keeps its time to the sample.
    void setDrainSpread(Schedule& schedule, uint64_t spread) {
        schedule_ = &schedule;
        drainSpread_ = spread;
    }

    uint64_t nextEvent() const { return playing_ ? playEnd_ + drainDelay_ : kNever; }
    // The playing buffer has ended.
    void complete();

    uint64_t buffersPlayed() const { return played_; }
    uint64_t underruns() const { return underruns_; }

  private:
    struct Buffer {
        std::vector<int16_t> stereo; // before volume
    };
    struct Sleeper {
        unsigned priority = 0;
        uint64_t serial = 0;
        uint32_t buffer = 0;
        uint32_t bytes = 0;
        bool active = false;
    };

    bool isHandle(uint32_t handle) const;
    void enqueue(uint32_t buffer, uint32_t bytes);
    void append(uint32_t buffer, uint32_t bytes);
    void emitSilence(uint64_t frames);
    void startNext();
    uint64_t streamTime(uint64_t frames) const;
    void sleepCurrent(Sleeper& sleeper, uint32_t buffer, uint32_t bytes);
    void wake(Sleeper& sleeper);
    void finishClose();

    GuestMemory& memory_;
    Kernel& kernel_;
    VirtualClock& clock_;
    HostIo& host_;
    unsigned depth_;
    bool open_ = false;
    WaveFormat format_;
    int volume_ = kMaxVolume;
    std::deque<Buffer> queue_;     // front is playing while playing_
    std::vector<uint8_t> partial_; // bytes of an incomplete frame
    bool playing_ = false;
    bool ranDry_ = false;
    uint64_t dryAt_ = 0;
    uint64_t streamStart_ = 0;  // cycle the current stretch of sound began
    uint64_t streamFrames_ = 0; // frames started since then
    uint64_t playEnd_ = 0;
    Sleeper writer_;
    Sleeper closer_;
    Schedule* schedule_ = nullptr;
    uint64_t drainSpread_ = 0;
    uint64_t drainDelay_ = 0; // of the playing buffer's report
    uint64_t played_ = 0;
    uint64_t underruns_ = 0;
};

} // namespace vandro::sim
