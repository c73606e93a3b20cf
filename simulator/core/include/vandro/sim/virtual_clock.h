#pragma once

#include <cstdint>
#include <string>

namespace vandro::sim {

// The console's notion of time: cycles of its CPU clock. Executed instructions
// advance it one cycle each; when every task waits it jumps ahead. Everything
// that happens in a run is placed on this axis, which is what makes runs
// repeatable bit for bit.
class VirtualClock {
  public:
    explicit VirtualClock(uint64_t hz) : hz_(hz) {}

    uint64_t hz() const { return hz_; }
    uint64_t cycles() const { return cycles_; }
    uint64_t instructions() const { return instructions_; }

    void executed(uint64_t n) {
        cycles_ += n;
        instructions_ += n;
    }
    void spend(uint64_t n) { cycles_ += n; }
    void jumpTo(uint64_t cycle) {
        if (cycle > cycles_)
            cycles_ = cycle;
    }

    uint64_t micros() const { return toMicros(cycles_); }
    uint64_t toMicros(uint64_t cycle) const;
    // The first cycle at or after the given microsecond.
    uint64_t fromMicros(uint64_t micros) const;

  private:
    uint64_t hz_;
    uint64_t cycles_ = 0;
    uint64_t instructions_ = 0;
};

// Events at exact fractions of the clock: event n (n >= 1) falls on cycle
// origin + floor(n * numerator / denominator), so a 60 Hz refresh on a
// 400 MHz clock never drifts.
// Virtual time for people, in seconds throughout: "2s", "1.5s", "0.016667s".
std::string secondsText(uint64_t micros);

class Metronome {
  public:
    Metronome(uint64_t origin, uint64_t numerator, uint64_t denominator);

    uint64_t next() const { return next_; }
    uint64_t count() const { return count_; }
    void advance();
    // The first event strictly after the given cycle, without advancing.
    uint64_t firstAfter(uint64_t cycle) const;

  private:
    uint64_t at(uint64_t n) const;

    uint64_t origin_;
    uint64_t numerator_;
    uint64_t denominator_;
    uint64_t count_ = 0;
    uint64_t next_;
};

} // namespace vandro::sim
