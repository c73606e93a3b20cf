/*
 * Loads sound as interleaved 16-bit stereo samples, from a WAV file or by decoding Ogg Vorbis, and
 * measures it: difference, scaling, RMS level, first non-silent frame, normalised correlation,
 * best-aligned lag and the power of one tone. Positions are in frames, with two samples per frame
 * in samples_. The loaders return an empty sound for input they do not handle, and rms,
 * correlation and tonePower return 0 for spans they cannot cover.
 */
#include "sound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace game_e2e {

namespace {

// Little-endian, the byte order of WAV fields.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

Sound Sound::loadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    Sound sound;
    // Anything that does not start with RIFF and carry WAVE at byte 8 gives an empty sound.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return sound;
    bool pcm16Stereo = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint8_t* chunk = bytes.data() + at;
        // A declared size that runs past the end is cut to the bytes present, so a truncated
        // capture still reads.
        const size_t size = std::min<size_t>(le32(chunk + 4), bytes.size() - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            // Format tag 1 (PCM), 2 channels and 16 bits, read at offsets 8, 10 and 22. Any other
            // format leaves pcm16Stereo false, so a later data chunk is skipped.
            pcm16Stereo = le16(chunk + 8) == 1 && le16(chunk + 10) == 2 && le16(chunk + 22) == 16;
            sound.rate_ = static_cast<int>(le32(chunk + 12));
        } else if (std::memcmp(chunk, "data", 4) == 0 && pcm16Stereo) {
            sound.samples_.resize(size / 2);
            for (size_t i = 0; i < sound.samples_.size(); ++i)
                sound.samples_[i] = static_cast<int16_t>(le16(chunk + 8 + i * 2));
            // Drops an odd last sample so every frame has both channels; 11 samples become 10.
            sound.samples_.resize(sound.samples_.size() & ~size_t{1});
            return sound;
        }
        // Chunks are padded to an even size, so after a 7-byte chunk the next one starts 16 bytes
        // on.
        at += 8 + size + (size & 1);
    }
    // With no usable data chunk, a fresh sound is returned, so a rate read from fmt is not kept.
    return Sound{};
}

Sound Sound::decodeOgg(const std::filesystem::path& path) {
    Sound sound;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return sound;
    const vorbis_info* info = ov_info(&file, -1);
    if (info != nullptr && info->channels == 2) {
        sound.rate_ = static_cast<int>(info->rate);
        char buffer[8192];
        int section = 0;
        // Asks for little-endian, 2-byte, signed output, which memcpy copies into the samples as
        // it is; mono files are left empty.
        for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
            const size_t old = sound.samples_.size();
            // got counts bytes, so it adds got / 2 samples.
            sound.samples_.resize(old + static_cast<size_t>(got) / 2);
            std::memcpy(sound.samples_.data() + old, buffer, static_cast<size_t>(got));
        }
    }
    ov_clear(&file);
    return sound;
}

Sound Sound::minus(const Sound& other) const {
    Sound d;
    d.rate_ = rate_;
    // The shorter sound sets the length, and the rate is this sound's.
    d.samples_.resize(std::min(samples_.size(), other.samples_.size()));
    for (size_t i = 0; i < d.samples_.size(); ++i)
        d.samples_[i] = static_cast<int16_t>(
            std::clamp(samples_[i] - other.samples_[i], -32768, 32767));
    return d;
}

Sound Sound::scaled(int numerator, int denominator) const {
    Sound s = *this;
    for (int16_t& v : s.samples_)
        v = static_cast<int16_t>(v * numerator / denominator);
    return s;
}

double Sound::rms(size_t from, size_t count) const {
    const size_t end = std::min(frames(), from + count);
    if (from >= end)
        return 0;
    double sum = 0;
    for (size_t i = from * 2; i < end * 2; ++i)
        sum += double(samples_[i]) * samples_[i];
    // Both channels are pooled, so the mean is taken over twice the frame count.
    return std::sqrt(sum / double((end - from) * 2));
}

size_t Sound::firstSound(size_t from) const {
    // A frame counts as sound when either channel is nonzero. If none does from `from` on, the
    // result is frames().
    for (size_t f = from; f < frames(); ++f)
        if (left(f) != 0 || right(f) != 0)
            return f;
    return frames();
}

double correlation(const Sound& a, size_t aFrom, const Sound& b, size_t bFrom, size_t count) {
    if (aFrom + count > a.frames() || bFrom + count > b.frames())
        return 0;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < count; ++i) {
        const double x = a.mono(aFrom + i), y = b.mono(bFrom + i);
        ab += x * y, aa += x * x, bb += y * y;
    }
    // Normalised, so the score lies between -1 and 1 and does not change when one sound is scaled.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

Match bestMatch(const Sound& a, size_t aFrom, const Sound& b, size_t bCentre, size_t reach,
                size_t count) {
    // A starting score of -2 is below any correlation, so the first lag tried always wins. Ties
    // keep the earlier, more negative lag.
    Match best{0, -2};
    // Lags never reach before b's start: with bCentre 100 and reach 500, they run from -100 to
    // 500.
    const long low = -static_cast<long>(std::min(reach, bCentre));
    for (long lag = low; lag <= static_cast<long>(reach); ++lag) {
        const double score = correlation(a, aFrom, b, bCentre + lag, count);
        if (score > best.score)
            best = {lag, score};
    }
    return best;
}

double tonePower(const Sound& s, size_t from, size_t count, double hz) {
    const size_t end = std::min(s.frames(), from + count);
    if (from >= end)
        return 0;
    // Goertzel recurrence: one update per frame at the tone's angular step w per sample.
    const double w = 2 * M_PI * hz / s.rate();
    const double k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t f = from; f < end; ++f) {
        const double s0 = s.mono(f) + k * s1 - s2;
        s2 = s1, s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    // Dividing by the count squared gives a steady tone the same value whatever the span's length.
    return power / double(end - from) / double(end - from);
}

} // namespace game_e2e
