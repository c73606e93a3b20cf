#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vandro::frontend {

struct ScreenshotRequest {
    uint64_t time; // virtual microseconds
    std::string path;
};

// The --screenshot TIME:FILE.png requests of one run. A request is due once
// virtual time has reached its TIME; the picture to take is the panel's.
class ScreenshotSchedule {
  public:
    // Parses "TIME:FILE" (TIME as in time_text.h; FILE is everything after the
    // first colon). Throws Error quoting the request.
    void add(std::string_view text);

    // Removes and returns the requests due at `now`, earliest first (in the
    // order given when times are equal).
    std::vector<ScreenshotRequest> takeDue(uint64_t now);

    // Time of the earliest pending request, or UINT64_MAX when none is left.
    uint64_t nextDue() const;

    const std::vector<ScreenshotRequest>& pending() const { return pending_; }
    bool empty() const { return pending_.empty(); }

  private:
    std::vector<ScreenshotRequest> pending_; // kept sorted by time, stable
};

} // namespace vandro::frontend
