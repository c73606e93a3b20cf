/*
 * Holds a 320x240 screenshot as packed 0xRRGGBB pixels. load and save convert to and from PNG
 * through libpng's simplified API. filled, fill and drawText compose expected frames. The
 * white-scanning methods locate paddles and ball, and differences counts mismatched pixels.
 */
#include "frame.h"

#include <png.h>

#include <algorithm>

namespace game_e2e {

Frame Frame::load(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Frame frame;
    // Any read failure, or a picture of another size, leaves pixels_ empty so that valid() reports
    // false.
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return frame;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    const bool read = png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr);
    png_image_free(&png);
    if (!read || png.width != kWidth || png.height != kHeight)
        return frame;
    frame.pixels_.resize(kWidth * kHeight);
    for (size_t i = 0; i < frame.pixels_.size(); ++i)
        frame.pixels_[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return frame;
}

Frame Frame::filled(uint32_t rgb) {
    Frame frame;
    frame.pixels_.assign(kWidth * kHeight, rgb);
    return frame;
}

std::optional<Box> Frame::whiteBounds(const Box& area) const {
    // The box starts inverted so that the first white pixel sets all four edges; x1 stays -1 when
    // no white pixel is found.
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            if (at(x, y) == kWhite) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0)
        return std::nullopt;
    // The edges are inclusive: white only at (3, 4) and (7, 9) gives a 5x6 box at (3, 4).
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool Frame::allWhite(const Box& area) const {
    // Pixels off the screen count as not white, and an area with no pixels yields true.
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || at(x, y) != kWhite)
                return false;
    return true;
}

std::optional<Box> Frame::whiteSquare(const Box& area, int side) const {
    // Top-left corners are scanned in row order, checking the corner pixel before the whole
    // square. A side larger than area means no corner fits, so the result is nullopt.
    for (int y = area.y; y + side <= area.y + area.h; ++y)
        for (int x = area.x; x + side <= area.x + area.w; ++x)
            if (at(x, y) == kWhite && allWhite({x, y, side, side}))
                return Box{x, y, side, side};
    return std::nullopt;
}

void Frame::fill(const Box& area, uint32_t rgb) {
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, kHeight); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, kWidth); ++x)
            set(x, y, rgb);
}

void Frame::drawText(const TextMask& mask, int x, int y) {
    for (int my = 0; my < mask.h; ++my) {
        for (int mx = 0; mx < mask.w; ++mx) {
            const int px = x + mx, py = y + my;
            // Only foreground bits are written, and only on the screen; the frame shows through
            // the mask's background.
            if (mask.at(mx, my) && px >= 0 && py >= 0 && px < kWidth && py < kHeight)
                set(px, py, kWhite);
        }
    }
}

int Frame::differences(const Frame& other, const Box& area) const {
    int count = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            count += at(x, y) != other.at(x, y);
    return count;
}

} // namespace game_e2e

namespace game_e2e {

bool Frame::save(const std::filesystem::path& path) const {
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels_.size() * 3);
    for (uint32_t p : pixels_) {
        rgb.push_back(static_cast<uint8_t>(p >> 16));
        rgb.push_back(static_cast<uint8_t>(p >> 8));
        rgb.push_back(static_cast<uint8_t>(p));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = kWidth;
    png.height = kHeight;
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

} // namespace game_e2e
