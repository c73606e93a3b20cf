#pragma once

#include <cstdint>

namespace vandro::sim {

// What a real console leaves to chance, drawn from a seed: the phase of the
// kernel tick and of the panel's refresh against the instruction stream, the
// instruction an interrupt lands on, and when the sound device reports a
// buffer drained. Seed 0 draws nothing: the run is today's schedule, bit for
// bit. Each thing drawn has a stream of its own, so one device drawing more
// or less leaves the others' draws as they were.
class Schedule {
  public:
    enum class Stream : uint64_t { TickPhase = 1, RefreshPhase, Landing, Drain };

    // The most instructions an interrupt lands after it was due.
    static constexpr uint64_t kLandingSpread = 16;
    // The instructions before an interrupt that run one at a time, so that
    // it lands on one of them rather than at the end of a block of code.
    static constexpr uint64_t kSteppedBefore = 64;
    // The most a drained buffer's report comes late, in microseconds.
    static constexpr uint64_t kDrainSpreadMicros = 2000;

    explicit Schedule(uint64_t seed) : seed_(seed) {}

    uint64_t seed() const { return seed_; }
    bool perturbed() const { return seed_ != 0; }

    // A number in [0, n), the next of its stream; always 0 for seed 0.
    uint64_t draw(Stream stream, uint64_t n);

  private:
    uint64_t seed_;
    uint64_t counters_[5] = {};
};

} // namespace vandro::sim
