/*
 * Loads an expected PNG and compares it pixel by pixel with a frame. It produces a counted
 * difference and a diff picture in which matching pixels are dimmed and differing ones are marked.
 * Only the 24 colour bits are compared on both sides.
 */
#include "vandro/frontend/picture_compare.h"

#include "vandro/frontend/error.h"
#include "vandro/frontend/file_bytes.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace vandro::frontend {

namespace {

// Colour used for every differing pixel in the diff picture.
constexpr uint32_t kMarked = 0xFF0000;

// A quarter of the colour, so the marks stand out on any picture.
uint32_t dimmed(uint32_t p) {
    // Shifting the whole word by two spills bits into the next channel, and the mask drops them:
    // 0xFF8040 becomes 0x3F2010.
    return ((p >> 2) & 0x3F3F3F);
}

uint32_t pixelAt(const FrameView& frame, int x, int y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        reinterpret_cast<const uint8_t*>(frame.pixels) + static_cast<size_t>(y) * frame.pitch);
    return row[x] & 0xFFFFFF;
}

} // namespace

Picture readPng(const std::string& path) {
    const std::string bytes = readFileBytes(path, "expected picture");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        const std::string message = image.message;
        // The message is copied before the image is freed.
        png_image_free(&image);
        throw Error("cannot read expected picture '" + path + "': not a PNG picture (" + message +
                    ")");
    }
    image.format = PNG_FORMAT_BGRA; // little-endian words 0xAARRGGBB
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<size_t>(image.width) * image.height);
    // Stride 0 asks for packed rows, matching the width * height pixel vector.
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw Error("cannot read expected picture '" + path + "': " + message);
    }
    for (uint32_t& p : picture.pixels)
        p &= 0xFFFFFF;
    return picture;
}

// The diff picture always has the frame's size.
PictureDifference comparePictures(const Picture& expected, const FrameView& actual) {
    PictureDifference result;
    Picture& diff = result.diff;
    diff.width = actual.width;
    diff.height = actual.height;
    diff.pixels.resize(static_cast<size_t>(actual.width) * actual.height);
    const bool sameSize = expected.width == actual.width && expected.height == actual.height;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const uint32_t got = pixelAt(actual, x, y);
            const size_t i = static_cast<size_t>(y) * actual.width + x;
            // When the sizes differ, no pixel counts as matching.
            const bool same = sameSize && expected.pixels[i] == got;
            diff.pixels[i] = same ? dimmed(got) : kMarked;
            result.pixels += same ? 0 : 1;
        }
    }
    if (!sameSize)
        result.pixels = std::max<uint64_t>(result.pixels,
                                           static_cast<uint64_t>(expected.width) * expected.height);
    return result;
}

} // namespace vandro::frontend
