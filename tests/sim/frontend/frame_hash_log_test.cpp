/*
 * Tests hashFrame, which reduces a FrameView of 32-bit pixels to one 64-bit value, and
 * FrameHashLog, which writes that value as one text line per recorded frame. The hash tests pin a
 * known result, check that the top byte of each word and any padding past the row width leave it
 * unchanged, and check that a one-bit change or a different size changes it. The log test records
 * a raw hash and a frame, flushes, and compares the whole file text.
 */
#include "temp_dir.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/frame_hash_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace vandro::frontend;

TEST(FrameHash, StableForTheSamePictureWhateverTheUnusedBytes) {
    std::vector<uint32_t> frame(320 * 240);
    // Each value is masked to 24 bits, so every top byte starts at zero and setting it below is
    // the only difference between the two buffers.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const uint64_t hash = hashFrame(FrameView::panel(frame.data()));
    // A fixed value: logs are compared across runs, builds and machines.
    EXPECT_EQ(hash, 0xe83bbdce70bb0d07ull);

    std::vector<uint32_t> withTopBytes = frame;
    for (auto& p : withTopBytes)
        p |= 0xAB000000;
    EXPECT_EQ(hashFrame(FrameView::panel(withTopBytes.data())), hash);

    std::vector<uint32_t> padded(321 * 240, 0x777777);
    // Each row is 321 words and the pitch is given in bytes, 321 * 4, so the extra word per row,
    // filled with 0x777777, lies outside the 320-pixel width and must not be hashed.
    for (int y = 0; y < 240; ++y)
        std::copy_n(&frame[y * 320], 320, &padded[y * 321]);
    EXPECT_EQ(hashFrame({padded.data(), 320, 240, 321 * 4}), hash);

    // Every pixel counts, in each of the four lanes and in either half of a word.
    for (size_t i : {size_t{0}, size_t{1}, size_t{2}, size_t{5}, size_t{6}, frame.size() - 1}) {
        std::vector<uint32_t> changed = frame;
        changed[i] ^= 1;
        EXPECT_NE(hashFrame(FrameView::panel(changed.data())), hash) << "pixel " << i;
    }
}

TEST(FrameHash, TellsPicturesOfOtherSizesApart) {
    // Rows of black: only the size differs; an odd count leaves a pixel alone.
    const std::vector<uint32_t> black(9, 0);
    // A null pointer with zero width, height and pitch must still give a hash, without reading any
    // pixel.
    const uint64_t empty = hashFrame({nullptr, 0, 0, 0});
    const uint64_t one = hashFrame({black.data(), 1, 1, 4});
    const uint64_t two = hashFrame({black.data(), 2, 1, 8});
    const uint64_t nine = hashFrame({black.data(), 9, 1, 36});
    EXPECT_NE(empty, one);
    EXPECT_NE(one, two);
    EXPECT_NE(two, nine);
}

TEST(FrameHashLog, WritesOneLinePerFrameAfterAHeaderNamingTheHash) {
    TempDir dir;
    const uint32_t abc = 0x00616263;
    {
        FrameHashLog log(dir.file("frames.log"));
        // record() takes either a ready hash or a FrameView; the raw value 1 is written as 16
        // zero-padded hex digits.
        log.record(16667, 1, 0x1ull);
        log.record(33334, 2, {&abc, 1, 1, 4});
        log.flush();
    }
    char expected[128];
    // The second line's hash is printed with %016llx, so the log is expected to use the same
    // lowercase, zero-padded form.
    std::snprintf(expected, sizeof expected,
                  "# virtual_us frame rgb24_pairs_mul64x4\n"
                  "16667 1 0000000000000001\n"
                  "33334 2 %016llx\n",
                  static_cast<unsigned long long>(hashFrame({&abc, 1, 1, 4})));
    EXPECT_EQ(readFile(dir.file("frames.log")), expected);
    EXPECT_THROW(FrameHashLog(dir.file("missing/frames.log")), Error);
}
