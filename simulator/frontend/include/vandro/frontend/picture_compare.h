#pragma once

#include "vandro/frontend/png_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vandro::frontend {

// A picture read from a PNG, as 0x00RRGGBB words, row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    FrameView view() const {
        return {pixels.data(), width, height, static_cast<size_t>(width) * 4};
    }
};

// Throws Error naming the file and the reason (unreadable, not a PNG).
Picture readPng(const std::string& path);

struct PictureDifference {
    uint64_t pixels = 0; // pixels whose colour differs; all of them when the sizes differ
    Picture diff;        // the actual frame dimmed, each differing pixel in full red
};

PictureDifference comparePictures(const Picture& expected, const FrameView& actual);

} // namespace vandro::frontend
