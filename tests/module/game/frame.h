// A screenshot of the panel, and the questions the game's tests ask of it:
// where the white rectangles are, and whether a region shows a given text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

namespace game_e2e {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.w << "x" << b.h << " at (" << b.x << ", " << b.y << ")";
}

// Where a text's pixels lie: true for each foreground pixel.
struct TextMask {
    int w = 0, h = 0;
    std::vector<bool> bits;
    bool at(int x, int y) const { return bits[static_cast<size_t>(y) * w + x]; }
};

class Frame {
  public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr uint32_t kWhite = 0xFFFFFF;
    static constexpr uint32_t kBlack = 0x000000;

    // An empty frame (valid() false) when the file is missing or not 320x240.
    static Frame load(const std::filesystem::path& path);
    static Frame filled(uint32_t rgb);

    bool valid() const { return !pixels_.empty(); }
    uint32_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * kWidth + x]; }
    void set(int x, int y, uint32_t rgb) { pixels_[static_cast<size_t>(y) * kWidth + x] = rgb; }
    bool operator==(const Frame& o) const { return pixels_ == o.pixels_; }
    bool operator!=(const Frame& o) const { return !(*this == o); }

    // The bounding box of the white pixels inside `area`, if any.
    std::optional<Box> whiteBounds(const Box& area) const;
    // Every pixel of `area` is white.
    bool allWhite(const Box& area) const;
    // The top-left corner of the first all-white square of `side` pixels
    // inside `area`, in row order: the ball (text never holds such a square).
    std::optional<Box> whiteSquare(const Box& area, int side) const;

    void fill(const Box& area, uint32_t rgb);
    // Draws `mask` in white with its top-left corner at (x, y), as the game
    // blits a solid text.
    void drawText(const TextMask& mask, int x, int y);
    // Pixels of `area` that differ from `other`.
    int differences(const Frame& other, const Box& area = {0, 0, kWidth, kHeight}) const;
    // Writes the frame as a PNG, to look at when a comparison fails.
    bool save(const std::filesystem::path& path) const;

  private:
    std::vector<uint32_t> pixels_; // 0xRRGGBB, row order
};

// x of a text of width w centred on the screen, as the game centres it.
inline int centred(int w) { return (Frame::kWidth - w) / 2; }

} // namespace game_e2e
