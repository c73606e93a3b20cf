/*
 * Checks WavWriter, which writes 16-bit PCM wave files. Interleaved samples go in through write()
 * in whole frames, and close() or the destructor fills in the header's sizes. Each test writes
 * into a TempDir, reads the file back and checks the 44-byte header field by field with
 * little-endian readers.
 */
#include "temp_dir.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/wav_writer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vandro::frontend;

namespace {

uint32_t le16(const std::string& b, size_t at) {
    // Each byte is cast to uint8_t first, so a char above 127 is not sign-extended into the high
    // bits.
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}
uint32_t le32(const std::string& b, size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

// The canonical 44-byte header of 16-bit PCM, field by field.
void expectHeader(const std::string& file, uint32_t rate, uint32_t channels, uint32_t dataBytes) {
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes plus
    // the data.
    EXPECT_EQ(le32(file, 4), 36 + dataBytes);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(file, 16), 16u);
    EXPECT_EQ(le16(file, 20), 1u); // PCM
    EXPECT_EQ(le16(file, 22), channels);
    EXPECT_EQ(le32(file, 24), rate);
    // The byte rate is rate times channels times 2; for 44100 Hz stereo that is 176400.
    EXPECT_EQ(le32(file, 28), rate * channels * 2);
    EXPECT_EQ(le16(file, 32), channels * 2);
    EXPECT_EQ(le16(file, 34), 16u);
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(le32(file, 40), dataBytes);
    EXPECT_EQ(file.size(), 44u + dataBytes);
}

} // namespace

TEST(WavWriter, HeaderAndSamplesReadBack) {
    TempDir dir;
    // More than one internal buffer's worth, with the extremes of the range.
    std::vector<int16_t> samples(5000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 13 - 30000);
    samples[0] = -32768;
    samples[1] = 32767;
    {
        WavWriter wav(dir.file("out.wav"), 44100, 2);
        wav.write(samples.data(), 1000);
        wav.write(samples.data() + 1000, samples.size() - 1000);
        wav.write(samples.data(), 0);
        EXPECT_EQ(wav.framesWritten(), 2500u);
        wav.close();
    }
    const std::string file = readFile(dir.file("out.wav"));
    expectHeader(file, 44100, 2, 10000);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(static_cast<int16_t>(le16(file, 44 + 2 * i)), samples[i]) << i;
}

// No close() call: destruction alone must patch the sizes, so 3 mono samples give 6 data bytes.
TEST(WavWriter, DestructionPatchesTheSizes) {
    TempDir dir;
    const int16_t mono[] = {1, -2, 3};
    {
        WavWriter wav(dir.file("mono.wav"), 22050, 1);
        wav.write(mono, 3);
    }
    expectHeader(readFile(dir.file("mono.wav")), 22050, 1, 6);
}

// With nothing written, the file must still carry a full header with a data size of 0.
TEST(WavWriter, EmptyFileIsAValidWav) {
    TempDir dir;
    { WavWriter wav(dir.file("silent.wav"), 44100, 2); }
    expectHeader(readFile(dir.file("silent.wav")), 44100, 2, 0);
}

TEST(WavWriter, RefusesMisuse) {
    TempDir dir;
    EXPECT_THROW(WavWriter(dir.file("missing/x.wav"), 44100, 2), Error);
    EXPECT_THROW(WavWriter(dir.file("x.wav"), 0, 2), Error);
    EXPECT_THROW(WavWriter(dir.file("x.wav"), 44100, 0), Error);

    WavWriter wav(dir.file("x.wav"), 44100, 2);
    const int16_t samples[3] = {};
    // The count is in samples and must fill whole frames. Neither the refused write nor the write
    // after close() adds data, so the file holds 2 samples, which is 4 bytes.
    EXPECT_THROW(wav.write(samples, 3), Error); // half a stereo frame
    wav.write(samples, 2);
    wav.close();
    EXPECT_THROW(wav.write(samples, 2), Error);
    expectHeader(readFile(dir.file("x.wav")), 44100, 2, 4);
}
