#pragma once

#include "vandro/frontend/png_writer.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace vandro::frontend {

// 64-bit FNV-1a over what the panel shows: the red, green and blue bytes of
// each pixel in row order. The unused top byte and row padding are left out,
// so the hash depends on the picture only, on any host.
uint64_t hashFrame(const FrameView& frame);

// A text log of flushed frames, one line each:
//   VIRTUAL_US FRAME HASH        e.g.  "16667 1 cbf29ce484222325"
// after a '#' header line; HASH is 16 lower-case hex digits.
class FrameHashLog {
  public:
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
