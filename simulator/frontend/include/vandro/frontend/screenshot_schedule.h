#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vandro::frontend {

// What to do with the picture once it is due.
enum class ShotUse {
    Save,    // --screenshot: write it as a PNG
    Compare, // --expect-screenshot: compare it with the PNG already there
};

struct ScreenshotRequest {
    uint64_t time = 0;  // virtual microseconds; meaningful when frame is 0
    uint64_t frame = 0; // the module's N-th flushed frame (from 1), or 0 for a timed request
    std::string path;
    ShotUse use = ShotUse::Save;

    bool byFrame() const { return frame != 0; }
    // "2.5s" or "frame 120", for messages.
    std::string moment() const;
};

// The screenshot requests of one run: "TIME:FILE" (the panel's picture at a
// virtual time: the frame on show then, not one flushed and still waiting for
// the refresh) or "frame:N:FILE" (the module's N-th flushed frame, as it
// handed it over).
class ScreenshotSchedule {
  public:
    // Parses "TIME:FILE" (TIME as in time_text.h; FILE is everything after the
    // first colon) or "frame:N:FILE". Throws Error quoting the request.
    void add(std::string_view text, ShotUse use = ShotUse::Save);

    // Removes and returns the timed requests due at `now`, earliest first (in
    // the order given when times are equal).
    std::vector<ScreenshotRequest> takeDue(uint64_t now);
    // Removes and returns the frame requests up to frame `number`.
    std::vector<ScreenshotRequest> takeFrame(uint64_t number);

    // Time of the earliest pending timed request, or UINT64_MAX when none is left.
    uint64_t nextDue() const;

    // Every request not handed out yet: timed ones first, then by frame.
    std::vector<ScreenshotRequest> pending() const;
    bool empty() const { return timed_.empty() && framed_.empty(); }
    bool wantsFrames() const { return !framed_.empty(); }

  private:
    std::vector<ScreenshotRequest> timed_;  // kept sorted by time, stable
    std::vector<ScreenshotRequest> framed_; // kept sorted by frame, stable
};

} // namespace vandro::frontend
