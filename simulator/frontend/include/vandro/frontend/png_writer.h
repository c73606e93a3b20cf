#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vandro::frontend {

// A 32-bit frame as the panel holds it: rows of 0x00RRGGBB words, `pitch`
// bytes apart (the top byte of each word is ignored).
struct FrameView {
    const uint32_t* pixels;
    int width;
    int height;
    size_t pitch; // bytes from one row to the next

    static FrameView panel(const uint32_t* pixels) { return {pixels, 320, 240, 320 * 4}; }
};

// Writes the frame as an 8-bit RGB PNG. Throws Error naming the file.
void writePng(const std::string& path, const FrameView& frame);

} // namespace vandro::frontend
