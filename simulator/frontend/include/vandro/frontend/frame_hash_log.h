#pragma once

#include "vandro/frontend/png_writer.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace vandro::frontend {

// A 64-bit hash of what the panel shows, word-wide so that it runs at memory
// speed. The pixels in row order, each as its 24 colour bits (the unused top
// byte and row padding left out, so the hash depends on the picture only, on
// any host), are paired into 64-bit words, the first pixel in the low half (an
// odd last one alone); word k goes to lane k mod 4, each lane starting at
// 0x243f6a8885a308d3 + its number and taking a word w as
//   h = (h ^ w) * 0x9e3779b97f4a7c15;  h ^= h >> 29.
// The result starts at the pixel count, takes the four lanes in order the
// same way, and ends with  h ^= h >> 33; h *= 0xff51afd7ed558ccd; h ^= h >> 33.
uint64_t hashFrame(const FrameView& frame);

// A text log of flushed frames, one line each:
//   VIRTUAL_US FRAME HASH        e.g.  "16667 1 cbf29ce484222325"
// after a '#' header line that names the hash; HASH is 16 lower-case hex digits.
class FrameHashLog {
  public:
    // The header's name for hashFrame's hash.
    static constexpr const char* kHashName = "rgb24_pairs_mul64x4";

    explicit FrameHashLog(const std::string& path); // throws Error
    void record(uint64_t microseconds, uint64_t frameNumber, uint64_t hash);
    void record(uint64_t microseconds, uint64_t frameNumber, const FrameView& frame) {
        record(microseconds, frameNumber, hashFrame(frame));
    }
    void flush(); // throws Error when the file could not be written

  private:
    std::string path_;
    std::ofstream out_;
};

} // namespace vandro::frontend
