#include "vandro/frontend/screenshot_schedule.h"

#include "vandro/frontend/error.h"
#include "vandro/frontend/time_text.h"

#include <algorithm>
#include <limits>

namespace vandro::frontend {

void ScreenshotSchedule::add(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
        throw Error("bad screenshot request '" + std::string(text) +
                    "': expected TIME:FILE.png, e.g. 2.5s:title.png");
    }
    uint64_t time = 0;
    try {
        time = parseTime(text.substr(0, colon));
    } catch (const Error& e) {
        throw Error("bad screenshot request '" + std::string(text) + "': " + e.what());
    }
    ScreenshotRequest request{time, std::string(text.substr(colon + 1))};
    auto later =
        std::upper_bound(pending_.begin(), pending_.end(), time,
                         [](uint64_t t, const ScreenshotRequest& r) { return t < r.time; });
    pending_.insert(later, std::move(request));
}

std::vector<ScreenshotRequest> ScreenshotSchedule::takeDue(uint64_t now) {
    auto end = std::upper_bound(pending_.begin(), pending_.end(), now,
                                [](uint64_t t, const ScreenshotRequest& r) { return t < r.time; });
    std::vector<ScreenshotRequest> due(std::make_move_iterator(pending_.begin()),
                                       std::make_move_iterator(end));
    pending_.erase(pending_.begin(), end);
    return due;
}

uint64_t ScreenshotSchedule::nextDue() const {
    return pending_.empty() ? std::numeric_limits<uint64_t>::max() : pending_.front().time;
}

} // namespace vandro::frontend
