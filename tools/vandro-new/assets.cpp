/*
 * Draws the sprite and the expected screen in memory as 0x00RRGGBB pixels, writes a BMP through a
 * hand-built header and a PNG through libpng, and synthesizes a WAV beep. The screen is drawn from
 * the same Layout numbers that are put into the generated main.c, so the picture matches what the
 * module draws.
 */
#include "assets.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace vandro_new {

namespace {

// Appends the low count bytes of value, least significant first, as the BMP and WAV headers store
// them.
void put(std::string& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(value >> (8 * i));
}

// Closing before the check makes a failed flush count as a write error.
void save(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

// No range check: callers keep the rectangle inside the picture.
void Picture::fill(int x, int y, int w, int h, uint32_t rgb) {
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            at(column, row) = rgb;
}

// A round yellow face with two eyes, on the colour key.
Picture sprite() {
    const int size = Layout::kCell;
    Picture face(size, size, Layout::kTransparent);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Centring on 7.5 makes the circle symmetric in a 16-pixel cell: (0, 7) gives 56.25 +
            // 0.25 > 56.25 and stays transparent, while (1, 7) is inside.
            const double dx = x - 7.5, dy = y - 7.5;
            if (dx * dx + dy * dy <= 7.5 * 7.5)
                face.at(x, y) = 0xFFD030;
        }
    }
    // Two 2 × 3 eyes and a 6-pixel mouth, all in the same dark colour.
    face.fill(4, 5, 2, 3, 0x302010);
    face.fill(10, 5, 2, 3, 0x302010);
    face.fill(5, 11, 6, 1, 0x302010);
    return face;
}

Picture screen(int column, int row, int beeps) {
    const int cell = Layout::kCell;
    Picture picture(Layout::kWidth, Layout::kHeight, Layout::kBackground);
    // The same rectangle main.c fills: from (16, 32), 288 × 192.
    picture.fill(cell, 2 * cell, Layout::kWidth - 2 * cell, Layout::kHeight - 3 * cell,
                 Layout::kField);
    // At most 20 marks, 12 pixels apart, so the last one starts at x = 16 + 12 × 19 = 244.
    for (int i = 0; i < beeps && i < 20; ++i)
        picture.fill(cell + 12 * i, 12, 8, 8, Layout::kBeep);
    const Picture face = sprite();
    for (int y = 0; y < face.height; ++y) {
        for (int x = 0; x < face.width; ++x) {
            const uint32_t rgb = face.pixels[size_t(y) * face.width + x];
            // Keyed pixels are skipped, just as SDL_SetColorKey makes main.c's blit skip them.
            if (rgb != Layout::kTransparent)
                picture.at(column * cell + x, row * cell + y) = rgb;
        }
    }
    return picture;
}

void writeBmp(const std::filesystem::path& path, const Picture& picture) {
    // BMP rows are padded to 4 bytes: width 5 needs 15 bytes and is stored as 16, while width 320
    // gives 960 with no padding.
    const uint32_t rowBytes = (static_cast<uint32_t>(picture.width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(picture.height);
    std::string bytes = "BM";
    // File size: the 14-byte file header and the 40-byte info header make 54, followed by the
    // pixel data.
    put(bytes, 54 + dataBytes, 4);
    put(bytes, 0, 4);
    put(bytes, 54, 4);
    put(bytes, 40, 4); // BITMAPINFOHEADER
    put(bytes, static_cast<uint32_t>(picture.width), 4);
    put(bytes, static_cast<uint32_t>(picture.height), 4); // bottom-up
    put(bytes, 1, 2);
    put(bytes, 24, 2);
    put(bytes, 0, 4); // no compression
    put(bytes, dataBytes, 4);
    put(bytes, 2835, 4);
    put(bytes, 2835, 4);
    put(bytes, 0, 4);
    put(bytes, 0, 4);
    // A positive height means bottom-up rows, so the last row is written first.
    for (int y = picture.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < picture.width; ++x)
            put(row, picture.pixels[size_t(y) * picture.width + x], 3); // B, G, R
        row.resize(rowBytes, '\0');
        bytes += row;
    }
    save(path, bytes);
}

void writePng(const std::filesystem::path& path, const Picture& picture) {
    // The deleter closes the file on every way out, including the throws.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng longjmps back here on any later error, which is then turned into the same exception.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path.string());
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t rgb = picture.pixels[size_t(y) * picture.width + x];
            // Splits 0x00RRGGBB into the R, G, B byte order that PNG_COLOR_TYPE_RGB expects.
            row[size_t(x) * 3] = static_cast<png_byte>(rgb >> 16);
            row[size_t(x) * 3 + 1] = static_cast<png_byte>(rgb >> 8);
            row[size_t(x) * 3 + 2] = static_cast<png_byte>(rgb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

// 0.15 s of 880 Hz, a square wave that fades out (no click at its end).
void writeBeepWav(const std::filesystem::path& path) {
    const uint32_t rate = 44100;
    // 44100 × 15 / 100 = 6615 frames, each one 2-byte sample.
    const uint32_t frames = rate * 15 / 100;
    std::string bytes = "RIFF";
    // RIFF size counts everything after this field: 36 bytes of headers plus 6615 × 2 = 13230
    // bytes of samples.
    put(bytes, 36 + frames * 2, 4);
    bytes += "WAVEfmt ";
    put(bytes, 16, 4);
    put(bytes, 1, 2); // PCM
    put(bytes, 1, 2); // mono
    put(bytes, rate, 4);
    // Byte rate and block align for one 16-bit channel: 88200 bytes a second and 2 bytes a frame.
    put(bytes, rate * 2, 4);
    put(bytes, 2, 2);
    put(bytes, 16, 2);
    bytes += "data";
    put(bytes, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // Fades linearly from 9000 to nearly 0, so the wave ends without a click.
        const double level = 9000.0 * (1.0 - static_cast<double>(i) / frames);
        // Phase within the 880 Hz cycle, which is about 50 samples long; the first half of each
        // cycle is high.
        const bool high = std::fmod(i * 880.0 / rate, 1.0) < 0.5;
        // Goes through int16_t so that a negative level is stored as its two's complement bits.
        put(bytes, static_cast<uint16_t>(static_cast<int16_t>(high ? level : -level)), 2);
    }
    save(path, bytes);
}

} // namespace vandro_new
