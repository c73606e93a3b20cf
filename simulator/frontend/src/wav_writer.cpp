/*
 * Writes 16-bit PCM samples to a WAV file. The constructor writes a 44-byte header with zero
 * sizes, write appends samples as little-endian bytes and counts them, and close seeks back to
 * rewrite the header with the final sizes before closing. The destructor calls close and drops its
 * errors, so a caller that needs failures reported calls close itself. After close, write throws
 * and a second close does nothing.
 */
#include "vandro/frontend/wav_writer.h"

#include "vandro/frontend/error.h"

#include <array>

namespace vandro::frontend {

namespace {

constexpr size_t kHeaderBytes = 44;
// RIFF sizes are 32-bit, and the RIFF size counts the header after its first 8 bytes.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

class LittleEndian {
  public:
    // Appends only the four characters of the literal, without its terminating zero.
    void tag(const char (&t)[5]) { bytes_.append(t, 4); }
    void u16(uint32_t v) {
        bytes_ += static_cast<char>(v & 0xFF);
        bytes_ += static_cast<char>((v >> 8) & 0xFF);
    }
    // Low half first gives little-endian order: 44100 (0xAC44) becomes the bytes 44 AC 00 00.
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// For 44100 Hz stereo, blockAlign is 4 and the byte rate is 176400; the RIFF size is the data size
// plus 36.
std::string header(int rate, int channels, uint64_t dataBytes) {
    // The cast keeps every value because write never lets dataBytes_ pass kMaxDataBytes.
    const auto data = static_cast<uint32_t>(dataBytes);
    const auto blockAlign = static_cast<uint32_t>(channels * 2);
    LittleEndian h;
    h.tag("RIFF");
    h.u32(data + kHeaderBytes - 8);
    h.tag("WAVE");
    h.tag("fmt ");
    h.u32(16);
    h.u16(1); // integer PCM
    h.u16(static_cast<uint32_t>(channels));
    h.u32(static_cast<uint32_t>(rate));
    h.u32(static_cast<uint32_t>(rate) * blockAlign);
    h.u16(blockAlign);
    h.u16(16);
    h.tag("data");
    h.u32(data);
    return h.bytes();
}

} // namespace

WavWriter::WavWriter(const std::string& path, int sampleRate, int channels)
    : path_(path), rate_(sampleRate), channels_(channels) {
    // The channel limit bounds blockAlign at 32 bytes.
    if (sampleRate <= 0 || channels <= 0 || channels > 16) {
        throw Error("cannot write sound to '" + path + "': unsupported format (" +
                    std::to_string(sampleRate) + " Hz, " + std::to_string(channels) + " channels)");
    }
    out_.open(path, std::ios::binary | std::ios::trunc);
    // The header is written only if the open succeeded; the check after it then catches either an
    // open failure or a write failure.
    if (out_)
        out_ << header(rate_, channels_, 0);
    if (!out_)
        throw Error("cannot create sound file '" + path + "'");
}

WavWriter::~WavWriter() {
    try {
        close();
    } catch (const Error&) {
        // Nowhere left to report to; close() is there for callers who care.
    }
}

void WavWriter::write(const int16_t* samples, size_t count) {
    if (!out_.is_open())
        throw Error("sound file '" + path_ + "' is already closed");
    // Only whole frames are taken: in stereo, a block of 3 samples is rejected.
    if (count % static_cast<size_t>(channels_) != 0)
        throw Error("sound for '" + path_ + "' split inside a frame");
    const uint64_t bytes = static_cast<uint64_t>(count) * 2;
    // Checked before anything is written, so a rejected call leaves the file and the count
    // unchanged.
    if (dataBytes_ + bytes > kMaxDataBytes)
        throw Error("sound file '" + path_ + "' would exceed the WAV size limit of 4 GiB");

    std::array<char, 4096> buffer;
    size_t filled = 0;
    // The cast to uint16_t yields the two's-complement bits, low byte first. Because the buffer
    // size is even, a sample always fits, and a flush happens at every 2048 samples and after the
    // last one; a count of 0 writes nothing.
    for (size_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        buffer[filled++] = static_cast<char>(v & 0xFF);
        buffer[filled++] = static_cast<char>(v >> 8);
        if (filled == buffer.size() || i + 1 == count) {
            out_.write(buffer.data(), static_cast<std::streamsize>(filled));
            filled = 0;
        }
    }
    if (!out_)
        throw Error("cannot write sound file '" + path_ + "'");
    // The count grows only after the whole block has gone through without a stream error.
    dataBytes_ += bytes;
}

void WavWriter::close() {
    if (!out_.is_open())
        return;
    // The header is patched before closing so that it holds the sizes of everything written so
    // far.
    patchHeader();
    out_.close();
    if (!out_)
        throw Error("cannot write sound file '" + path_ + "'");
}

void WavWriter::patchHeader() {
    const std::string h = header(rate_, channels_, dataBytes_);
    // The new header is exactly the 44 bytes of the first one, so the sample data after it stays
    // in place.
    out_.seekp(0);
    out_.write(h.data(), static_cast<std::streamsize>(h.size()));
}

} // namespace vandro::frontend
