/*
 * Saves a frame as a 24-bit RGB PNG. It checks the geometry, unpacks each pixel's red, green and
 * blue bytes from its 32-bit word into packed RGB, and writes that buffer with libpng's simplified
 * API.
 */
#include "vandro/frontend/png_writer.h"

#include "vandro/frontend/error.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace vandro::frontend {

namespace {

std::vector<uint8_t> toRgb(const FrameView& frame) {
    // Three bytes per pixel, with rows packed and no padding.
    std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
    uint8_t* out = rgb.data();
    const auto* base = reinterpret_cast<const uint8_t*>(frame.pixels);
    for (int y = 0; y < frame.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + y * frame.pitch);
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t p = row[x];
            *out++ = static_cast<uint8_t>(p >> 16);
            *out++ = static_cast<uint8_t>(p >> 8);
            *out++ = static_cast<uint8_t>(p);
        }
    }
    return rgb;
}

} // namespace

void writePng(const std::string& path, const FrameView& frame) {
    // A pitch shorter than a row of 4-byte pixels would make rows overlap, so such frames are
    // refused along with empty ones.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pitch < static_cast<size_t>(frame.width) * 4) {
        throw Error("cannot write screenshot '" + path + "': bad frame geometry");
    }
    const std::vector<uint8_t> rgb = toRgb(frame);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB;
    // Stride 0 means packed rows. The message is copied before the image is freed.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    const std::string message = image.message;
    png_image_free(&image);
    if (!ok)
        throw Error("cannot write screenshot '" + path + "': " + message);
}

} // namespace vandro::frontend
