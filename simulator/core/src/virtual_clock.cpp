/*
 * Converts between cycles and microseconds through 128-bit products, and ticks a Metronome at
 * origin + n·numerator/denominator cycles, rounded down; each tick is computed from the origin, so
 * rounding never accumulates.
 */
#include "vandro/sim/virtual_clock.h"

namespace vandro::sim {

using u128 = unsigned __int128;

uint64_t VirtualClock::toMicros(uint64_t cycle) const {
    return static_cast<uint64_t>(static_cast<u128>(cycle) * 1000000u / hz_);
}

uint64_t VirtualClock::fromMicros(uint64_t micros) const {
    const u128 scaled = static_cast<u128>(micros) * hz_;
    // Rounds up, so the result is the first cycle whose toMicros is at least micros.
    return static_cast<uint64_t>((scaled + 999999u) / 1000000u);
}

std::string secondsText(uint64_t micros) {
    std::string text = std::to_string(micros / 1000000);
    if (const uint64_t fraction = micros % 1000000; fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 6 - digits.size(), '0');
        // 1000250 gives "000250", trimmed to "00025", so the text is "1.00025s".
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text + "s";
}

Metronome::Metronome(uint64_t origin, uint64_t numerator, uint64_t denominator)
    : origin_(origin), numerator_(numerator), denominator_(denominator), next_(at(1)) {}

uint64_t Metronome::at(uint64_t n) const {
    return origin_ + static_cast<uint64_t>(static_cast<u128>(n) * numerator_ / denominator_);
}

void Metronome::advance() {
    ++count_;
    next_ = at(count_ + 1);
}

uint64_t Metronome::firstAfter(uint64_t cycle) const {
    if (cycle < origin_)
        return at(1) > cycle ? at(1) : at(2);
    // Estimate n from the cycle and step to the exact boundary.
    uint64_t n =
        static_cast<uint64_t>(static_cast<u128>(cycle - origin_) * denominator_ / numerator_);
    // The estimate can be off by rounding, so these loops settle on the exact tick.
    while (n > 1 && at(n - 1) > cycle)
        --n;
    // n is at least 1, since at(0) is the origin itself and never a tick.
    while (at(n) <= cycle || n == 0)
        ++n;
    return at(n);
}

} // namespace vandro::sim
