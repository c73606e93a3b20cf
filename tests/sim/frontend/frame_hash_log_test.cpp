#include "temp_dir.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/frame_hash_log.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vandro::frontend;

TEST(FrameHash, IsFnv1aOverRedGreenBlue) {
    // Reference values of 64-bit FNV-1a: the empty input, and the bytes "abc".
    EXPECT_EQ(hashFrame({nullptr, 0, 0, 0}), 0xcbf29ce484222325ull);
    const uint32_t abc = 0x00616263;
    EXPECT_EQ(hashFrame({&abc, 1, 1, 4}), 0xe71fa2190541574bull);
}

TEST(FrameHash, StableForTheSamePictureWhateverTheUnusedBytes) {
    std::vector<uint32_t> frame(320 * 240);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const uint64_t hash = hashFrame(FrameView::panel(frame.data()));
    // A fixed value: logs are compared across runs, builds and machines.
    EXPECT_EQ(hash, 0xf3656080f7c77efbull);

    std::vector<uint32_t> withTopBytes = frame;
    for (auto& p : withTopBytes)
        p |= 0xAB000000;
    EXPECT_EQ(hashFrame(FrameView::panel(withTopBytes.data())), hash);

    std::vector<uint32_t> padded(321 * 240, 0x777777);
    for (int y = 0; y < 240; ++y)
        std::copy_n(&frame[y * 320], 320, &padded[y * 321]);
    EXPECT_EQ(hashFrame({padded.data(), 320, 240, 321 * 4}), hash);

    frame[320 * 240 - 1] ^= 1; // one bit of the last pixel
    EXPECT_NE(hashFrame(FrameView::panel(frame.data())), hash);
}

TEST(FrameHashLog, WritesOneLinePerFrame) {
    TempDir dir;
    const uint32_t abc = 0x00616263;
    {
        FrameHashLog log(dir.file("frames.log"));
        log.record(16667, 1, 0x1ull);
        log.record(33334, 2, {&abc, 1, 1, 4});
        log.flush();
    }
    EXPECT_EQ(readFile(dir.file("frames.log")), "# virtual_us frame fnv1a64_rgb\n"
                                                "16667 1 0000000000000001\n"
                                                "33334 2 e71fa2190541574b\n");
    EXPECT_THROW(FrameHashLog(dir.file("missing/frames.log")), Error);
}
