// 16-bit stereo sound, as the simulator's --wav capture or a decoded asset,
// and the measures the game's sound tests take of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace game_e2e {

class Sound {
  public:
    // Empty (frames() == 0) when the file is missing or not 16-bit stereo PCM.
    static Sound loadWav(const std::filesystem::path& path);
    // Decoded with the host's Vorbis decoder; empty on failure.
    static Sound decodeOgg(const std::filesystem::path& path);

    int rate() const { return rate_; }
    size_t frames() const { return samples_.size() / 2; }
    int16_t left(size_t frame) const { return samples_[frame * 2]; }
    int16_t right(size_t frame) const { return samples_[frame * 2 + 1]; }
    double mono(size_t frame) const { return (left(frame) + right(frame)) / 2.0; }
    size_t at(double seconds) const { return static_cast<size_t>(seconds * rate_); }

    // The sample-wise difference, as long as the shorter of the two.
    Sound minus(const Sound& other) const;
    // Every sample scaled by numerator / denominator, truncated as a mixer does.
    Sound scaled(int numerator, int denominator) const;

    // Measures over frames [from, from + count), clipped to the sound.
    double rms(size_t from, size_t count) const;
    // The first frame at or after `from` with a sample other than zero, or
    // frames() when there is none.
    size_t firstSound(size_t from = 0) const;

  private:
    int rate_ = 44100;
    std::vector<int16_t> samples_; // interleaved left, right
};

// The normalised correlation (-1..1) of the mono signals a[aFrom...] and
// b[bFrom...] over `count` frames; 0 when either is silent or too short.
double correlation(const Sound& a, size_t aFrom, const Sound& b, size_t bFrom, size_t count);

struct Match {
    long lag = 0;        // b's frame that best matches a's `aFrom`, minus bCentre
    double score = 0;    // its correlation
};
// Where around b[bCentre] the `count` frames of a from `aFrom` are found,
// searching `reach` frames either side.
Match bestMatch(const Sound& a, size_t aFrom, const Sound& b, size_t bCentre, size_t reach,
                size_t count);

// The power of one frequency in the mono signal over the given frames
// (Goertzel), normalised by the frame count.
double tonePower(const Sound& s, size_t from, size_t count, double hz);

} // namespace game_e2e
