/*
 * Tests writePng, which saves a FrameView as a PNG, by reading the file back with libpng's
 * simplified API. The file must declare 8-bit RGB with no alpha, drop each word's top byte and
 * skip padding past the row width. A bad path throws an Error naming the file, and a pitch
 * narrower than the row or a zero width throws too.
 */
#include "temp_dir.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

using namespace vandro::frontend;

namespace {

// The size and format the file declares, plus its pixels converted to 3 bytes each.
struct ReadBack {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    png_uint_32 format = 0;
    std::vector<uint8_t> rgb;

    uint32_t at(int x, int y) const {
        // Rows are packed with no padding because finish_read is given a row stride of 0, so pixel
        // (x, y) starts at (y * width + x) * 3.
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        // Repacks the bytes as 0xRRGGBB, the same form as a frame word with its top byte masked
        // off.
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

// Reads the file back with libpng, keeping its own format to check it.
ReadBack readBack(const std::string& path) {
    png_image image;
    // libpng's simplified API needs a zeroed png_image with its version set before begin_read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    // The declared format is kept before the next line overwrites it with the format to convert
    // to.
    ReadBack picture{image.width, image.height, image.format, {}};
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A zero stride asks libpng for tightly packed rows; no background or colour map is needed for
    // RGB output.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        << image.message;
    return picture;
}

} // namespace

TEST(PngWriter, PanelFrameReadsBackPixelForPixel) {
    std::vector<uint32_t> frame(320 * 240);
    // Each pixel gets a value built from its x and y, so most places differ and a shifted or
    // swapped row would show.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x)
            frame[y * 320 + x] =
                static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | (x ^ y));
    }
    frame[0] = 0xFF123456;         // the unused top byte must not leak into the picture
    frame[319] = 0x00FF0000;       // red in the top right corner
    frame[239 * 320] = 0x000000FF; // blue in the bottom left

    TempDir dir;
    writePng(dir.file("shot.png"), FrameView::panel(frame.data()));
    const ReadBack p = readBack(dir.file("shot.png"));

    EXPECT_EQ(p.width, 320u);
    EXPECT_EQ(p.height, 240u);
    EXPECT_EQ(p.format, static_cast<png_uint_32>(PNG_FORMAT_RGB)); // no alpha, 8 bits
    EXPECT_EQ(p.at(0, 0), 0x123456u);
    EXPECT_EQ(p.at(319, 0), 0xFF0000u);
    EXPECT_EQ(p.at(0, 239), 0x0000FFu);
    // A sparse grid, every 37 rows and 53 columns from 1, covers the inside without checking every
    // pixel.
    for (int y = 1; y < 240; y += 37) {
        for (int x = 1; x < 319; x += 53)
            ASSERT_EQ(p.at(x, y), frame[y * 320 + x] & 0xFFFFFF) << x << "," << y;
    }
}

TEST(PngWriter, HonoursRowPitchOfAnySize) {
    // 3x2 pixels in rows of 5 words; the padding words must not show.
    const std::vector<uint32_t> words = {
        0x010203, 0x040506, 0x070809, 0xDEAD, 0xBEEF, //
        0x0A0B0C, 0x0D0E0F, 0x101112, 0xDEAD, 0xBEEF,
    };
    TempDir dir;
    // The pitch is in bytes: rows of 5 words are 20 bytes, of which only the first 3 words are
    // pixels.
    writePng(dir.file("small.png"), {words.data(), 3, 2, 5 * 4});
    const ReadBack p = readBack(dir.file("small.png"));
    ASSERT_EQ(p.width, 3u);
    ASSERT_EQ(p.height, 2u);
    EXPECT_EQ(p.at(2, 0), 0x070809u);
    EXPECT_EQ(p.at(0, 1), 0x0A0B0Cu);
    EXPECT_EQ(p.at(2, 1), 0x101112u);
}

TEST(PngWriter, FailuresNameTheFile) {
    const std::vector<uint32_t> frame(320 * 240);
    TempDir dir;
    const std::string path = dir.file("missing/shot.png");
    try {
        writePng(path, FrameView::panel(frame.data()));
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot write screenshot '" + path + "'", 0), 0u)
            << e.what();
    }
    // A pitch of 100 bytes is less than the 1280 that 320 pixels need, and a zero width makes no
    // picture; both must throw.
    EXPECT_THROW(writePng(dir.file("bad.png"), {frame.data(), 320, 240, 100}), Error);
    EXPECT_THROW(writePng(dir.file("bad.png"), {frame.data(), 0, 240, 1280}), Error);
}
