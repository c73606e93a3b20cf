// The files vandro-new generates rather than copies: the sprite and the sound
// the new module loads, and the picture its test expects. The picture is
// drawn here from the same numbers as the generated main.c, so the two agree
// without a binary file in any repository.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vandro_new {

// Where the generated main.c draws, and what its test's input does.
struct Layout {
    static constexpr int kWidth = 320, kHeight = 240;
    static constexpr int kCell = 16;                       // the sprite's size and step
    static constexpr int kStartColumn = 9, kStartRow = 7;  // the sprite's first cell
    static constexpr uint32_t kBackground = 0x202848;
    static constexpr uint32_t kField = 0x304070;           // x 16..303, y 32..223
    static constexpr uint32_t kBeep = 0x40E060;            // one mark a sound played
    static constexpr uint32_t kTransparent = 0xFF00FF;     // the sprite's colour key
};

// 0x00RRGGBB pixels, row after row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    Picture(int w, int h, uint32_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    void fill(int x, int y, int w, int h, uint32_t rgb);
};

Picture sprite();
// The screen after the sprite moved to (column, row) and `beeps` sounds played.
Picture screen(int column, int row, int beeps);

// Each throws std::runtime_error when the file cannot be written.
void writeBmp(const std::filesystem::path& path, const Picture& picture); // 24 bits
void writePng(const std::filesystem::path& path, const Picture& picture); // RGB
// A short 16-bit mono beep at 44100 Hz.
void writeBeepWav(const std::filesystem::path& path);

} // namespace vandro_new
