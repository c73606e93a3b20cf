#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace vandro::frontend {

// Writes signed 16-bit little-endian PCM to a WAV file. The format is fixed
// when the file is opened: a caller whose audio changes rate or channel count
// must open another file (or convert), the writer takes one format only.
// The header's sizes are patched by close(), or by the destructor when the
// caller did not close (errors there are swallowed).
class WavWriter {
  public:
    WavWriter(const std::string& path, int sampleRate, int channels); // throws Error
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // `count` samples, interleaved by channel; a multiple of channels().
    // Throws Error on a write failure or past the format's 4 GiB limit.
    void write(const int16_t* samples, size_t count);
    void close(); // throws Error; further writes are refused

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    uint64_t framesWritten() const { return dataBytes_ / (2u * channels_); }

  private:
    void patchHeader();

    std::string path_;
    std::ofstream out_;
    int rate_;
    int channels_;
    uint64_t dataBytes_ = 0;
};

} // namespace vandro::frontend
