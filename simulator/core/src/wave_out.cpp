/*
 * Emulates one wave-out device: open checks the format and hands out its single handle, write
 * turns each buffer into 16-bit stereo and queues it, and close waits for the queue to drain. Once
 * depth_ buffers wait, the writer blocks. startNext sends the front buffer to the host, scaled by
 * volume and timed on a stream clock so buffers follow each other to the sample. complete pops it,
 * takes a waiting writer's buffer, and starts the next. When the queue runs dry, the next buffer
 * first fills the gap with silence.
 */
#include "vandro/sim/wave_out.h"

#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/host_io.h"
#include "vandro/sim/kernel.h"
#include "vandro/sim/schedule.h"
#include "vandro/sim/virtual_clock.h"

#include <algorithm>

namespace vandro::sim {

using u128 = unsigned __int128;

WaveFormat WaveFormat::read(const GuestMemory& memory, uint32_t address) {
    WaveFormat f;
    // Format record layout: rate as 32 bits at +0, bits at +4, channels at +6, volume at +7.
    f.sampleRate = memory.read32(address);
    f.bits = memory.read16(address + 4);
    f.channels = memory.read8(address + 6);
    f.volume = memory.read8(address + 7);
    return f;
}

bool WaveFormat::valid() const {
    return sampleRate >= 1000 && sampleRate <= 192000 && (bits == 8 || bits == 16) &&
           (channels == 1 || channels == 2);
}

// A queueDepth of 0 is raised to 1.
WaveOut::WaveOut(GuestMemory& memory, Kernel& kernel, VirtualClock& clock, HostIo& host,
                 unsigned queueDepth)
    : memory_(memory), kernel_(kernel), clock_(clock), host_(host),
      depth_(std::max(1u, queueDepth)) {}

bool WaveOut::isHandle(uint32_t handle) const {
    return open_ && handle == layout::kWaveOutBlock && !closer_.active;
}

uint32_t WaveOut::open(const WaveFormat& format) {
    // 0 is the failure handle, given for a second open or for a format valid() refuses, such as
    // 24-bit samples.
    if (open_ || !format.valid())
        return 0;
    open_ = true;
    format_ = format;
    setVolume(format.volume);
    partial_.clear();
    ranDry_ = false;
    return layout::kWaveOutBlock;
}

void WaveOut::setVolume(int volume) {
    volume_ = std::clamp(volume, 0, kMaxVolume);
}

int32_t WaveOut::write(uint32_t handle, uint32_t buffer, uint32_t bytes) {
    // Only one writer may wait at a time, so a second write meanwhile gets -1.
    if (!isHandle(handle) || writer_.active)
        return -1;
    memory_.at(buffer, bytes); // a bad buffer faults now, not when it is taken
    if (queue_.size() < depth_) {
        enqueue(buffer, bytes);
        return 0;
    }
    sleepCurrent(writer_, buffer, bytes);
    return 0;
}

int32_t WaveOut::close(uint32_t handle) {
    if (!isHandle(handle))
        return -1;
    if (!playing_) {
        finishClose();
        return 0;
    }
    // Close waits for the last buffer to end; from now on isHandle refuses the handle because
    // closer_ is active.
    sleepCurrent(closer_, 0, 0);
    return 0;
}

void WaveOut::sleepCurrent(Sleeper& sleeper, uint32_t buffer, uint32_t bytes) {
    Task* task = kernel_.current();
    // A current task is needed here.
    sleeper = Sleeper{task->priority, task->serial, buffer, bytes, true};
    kernel_.blockCurrentOnDevice();
}

void WaveOut::wake(Sleeper& sleeper) {
    Task* task = kernel_.task(sleeper.priority);
    if (task && task->serial == sleeper.serial && task->wait == Wait::Device)
        kernel_.wake(*task, 0);
    sleeper.active = false;
}

void WaveOut::finishClose() {
    open_ = false;
    queue_.clear();
    partial_.clear();
    playing_ = false;
    ranDry_ = false;
}

void WaveOut::enqueue(uint32_t address, uint32_t bytes) {
    append(address, bytes);
    if (playing_)
        return;
    if (ranDry_) {
        // A gap in the sound: the listener hears silence for its length.
        ++underruns_;
        // A gap of 50,000,000 cycles at 100 MHz and 44100 Hz is 22050 frames of silence.
        emitSilence(static_cast<uint64_t>(static_cast<u128>(clock_.cycles() - dryAt_) *
                                          format_.sampleRate / clock_.hz()));
    }
    ranDry_ = false;
    streamStart_ = clock_.cycles();
    streamFrames_ = 0;
    startNext();
}

void WaveOut::append(uint32_t address, uint32_t bytes) {
    // Bytes left over from the last buffer go first; with 4-byte frames, 10 bytes give 2 frames
    // and 2 bytes are kept for the next buffer.
    std::vector<uint8_t> data(partial_);
    const size_t old = data.size();
    data.resize(old + bytes);
    memory_.read(address, data.data() + old, bytes);
    const uint32_t frameBytes = format_.frameBytes();
    const size_t frames = data.size() / frameBytes;
    partial_.assign(data.begin() + frames * frameBytes, data.end());

    Buffer b;
    b.stereo.resize(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* p = data.data() + f * frameBytes;
        int16_t s[2] = {0, 0};
        for (unsigned c = 0; c < format_.channels; ++c) {
            // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
            s[c] = format_.bits == 16 ? static_cast<int16_t>(p[2 * c] | (p[2 * c + 1] << 8))
                                      : static_cast<int16_t>((p[c] - 128) * 256);
        }
        b.stereo[2 * f] = s[0];
        // Mono samples are copied to both channels.
        b.stereo[2 * f + 1] = format_.channels == 2 ? s[1] : s[0];
    }
    queue_.push_back(std::move(b));
}

uint64_t WaveOut::streamTime(uint64_t frames) const {
    return streamStart_ +
           static_cast<uint64_t>(static_cast<u128>(frames) * clock_.hz() / format_.sampleRate);
}

void WaveOut::startNext() {
    Buffer& b = queue_.front();
    const size_t frames = b.stereo.size() / 2;
    std::vector<int16_t> out(b.stereo.size());
    // At kMaxVolume samples pass unchanged; otherwise the division truncates toward zero.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(b.stereo[i] * volume_ / kMaxVolume);
    // The buffer starts where the previous one ended, to the sample.
    host_.sound(out.data(), frames, format_.sampleRate, clock_.toMicros(streamTime(streamFrames_)));
    streamFrames_ += frames;
    playEnd_ = streamTime(streamFrames_);
    // draw gives a value from 0 to drainSpread_, or 0 when the schedule is not perturbed.
    drainDelay_ = schedule_ ? schedule_->draw(Schedule::Stream::Drain, drainSpread_ + 1) : 0;
    playing_ = true;
}

void WaveOut::complete() {
    queue_.pop_front();
    ++played_;
    if (writer_.active) {
        // The waiting writer's buffer is taken as the last one ends, so the
        // sound goes on without a gap.
        const uint32_t buffer = writer_.buffer, bytes = writer_.bytes;
        wake(writer_);
        // The writer's buffer is read now, not at the time it was written.
        append(buffer, bytes);
    }
    if (!queue_.empty()) {
        startNext();
        return;
    }
    playing_ = false;
    if (closer_.active) {
        wake(closer_);
        finishClose();
        return;
    }
    ranDry_ = true;
    // dryAt_ is when the sound ended, not now, so the later silence covers the whole gap.
    dryAt_ = playEnd_;
}

void WaveOut::emitSilence(uint64_t frames) {
    constexpr uint64_t kChunk = 4096;
    const std::vector<int16_t> zeros(kChunk * 2);
    uint64_t at = dryAt_;
    while (frames > 0) {
        const uint64_t n = std::min(frames, kChunk);
        host_.sound(zeros.data(), n, format_.sampleRate, clock_.toMicros(at));
        // Each chunk starts where the previous chunk's frames end.
        at += static_cast<uint64_t>(static_cast<u128>(n) * clock_.hz() / format_.sampleRate);
        frames -= n;
    }
}

} // namespace vandro::sim
