/*
 * Parses screenshot requests written as "TIME:FILE" or "frame:N:FILE" and keeps them in two lists,
 * one ordered by virtual time and one by frame number. add places each request so that its list
 * stays sorted, which lets takeDue and takeFrame remove everything at or before a given key as one
 * prefix of the list. nextDue reports the earliest timed key, and pending copies both lists. Time
 * text goes through parseTime, and moment turns a request back into text with formatTime or its
 * frame number.
 */
#include "vandro/frontend/screenshot_schedule.h"

#include "vandro/frontend/error.h"
#include "vandro/frontend/time_text.h"

#include <algorithm>
#include <limits>

namespace vandro::frontend {

namespace {

constexpr std::string_view kFramePrefix = "frame:";

Error badRequest(std::string_view text, const std::string& why) {
    return Error("bad screenshot request '" + std::string(text) + "': " + why);
}

// At most 18 digits keeps the value below 10^18, so stoull cannot overflow; for example
// "frame:007:a.png" gives frame 7, while "frame:0:a.png" is rejected.
uint64_t frameNumber(std::string_view text, std::string_view digits) {
    if (digits.empty() || digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw badRequest(text, "bad frame number '" + std::string(digits) + "'");
    const uint64_t n = std::stoull(std::string(digits));
    if (n == 0)
        throw badRequest(text, "frames are numbered from 1");
    return n;
}

// Inserts after every request that does not come later, so equal keys keep
// the order given.
template <typename Key>
void insertSorted(std::vector<ScreenshotRequest>& list, ScreenshotRequest request, Key key) {
    // Relies on the list already being sorted by the same key; the binary search only finds the
    // slot, and the vector insert still shifts every later element.
    auto later =
        std::upper_bound(list.begin(), list.end(), key(request),
                         [&](uint64_t k, const ScreenshotRequest& r) { return k < key(r); });
    list.insert(later, std::move(request));
}

template <typename Key>
std::vector<ScreenshotRequest> takeUpTo(std::vector<ScreenshotRequest>& list, uint64_t upTo,
                                        Key key) {
    // end is the first request whose key exceeds upTo, so every request with key <= upTo is taken;
    // with times 1000, 2000 and 3000 and upTo 2000, the first two are returned. An empty list
    // gives an empty result.
    auto end = std::upper_bound(list.begin(), list.end(), upTo,
                                [&](uint64_t k, const ScreenshotRequest& r) { return k < key(r); });
    // The due requests are moved out in list order before the prefix is erased, so requests
    // sharing a key come back in the order they were added.
    std::vector<ScreenshotRequest> due(std::make_move_iterator(list.begin()),
                                       std::make_move_iterator(end));
    list.erase(list.begin(), end);
    return due;
}

uint64_t timeOf(const ScreenshotRequest& r) {
    return r.time;
}
uint64_t frameOf(const ScreenshotRequest& r) {
    return r.frame;
}

} // namespace

std::string ScreenshotRequest::moment() const {
    return byFrame() ? "frame " + std::to_string(frame) : formatTime(time);
}

void ScreenshotSchedule::add(std::string_view text, ShotUse use) {
    ScreenshotRequest request;
    request.use = use;
    std::string_view rest = text;
    // The prefix is tested first, so text starting with "frame:" is never read as a time.
    if (rest.substr(0, kFramePrefix.size()) == kFramePrefix) {
        rest.remove_prefix(kFramePrefix.size());
        const size_t colon = rest.find(':');
        // Needs a colon after the number and a non-empty path: "frame:120:" fails here, and
        // "frame::a.png" reaches frameNumber with empty digits and fails there.
        if (colon == std::string_view::npos || colon + 1 == rest.size())
            throw badRequest(text, "expected frame:N:FILE.png, e.g. frame:120:title.png");
        request.frame = frameNumber(text, rest.substr(0, colon));
        request.path = std::string(rest.substr(colon + 1));
        insertSorted(framed_, std::move(request), frameOf);
        return;
    }
    // Only the first colon splits, so the path may contain further colons; a colon at 0 means the
    // time is empty.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
        throw badRequest(text, "expected TIME:FILE.png or frame:N:FILE.png, e.g. 2.5s:title.png");
    }
    try {
        request.time = parseTime(text.substr(0, colon));
    } catch (const Error& e) {
        // The time error is wrapped again so that the message names the whole request as well as
        // the time part.
        throw badRequest(text, e.what());
    }
    request.path = std::string(text.substr(colon + 1));
    insertSorted(timed_, std::move(request), timeOf);
}

std::vector<ScreenshotRequest> ScreenshotSchedule::takeDue(uint64_t now) {
    return takeUpTo(timed_, now, timeOf);
}

std::vector<ScreenshotRequest> ScreenshotSchedule::takeFrame(uint64_t number) {
    return takeUpTo(framed_, number, frameOf);
}

uint64_t ScreenshotSchedule::nextDue() const {
    // The maximum value stands for "nothing timed"; frame requests never affect it.
    return timed_.empty() ? std::numeric_limits<uint64_t>::max() : timed_.front().time;
}

std::vector<ScreenshotRequest> ScreenshotSchedule::pending() const {
    // Timed requests come first, then framed ones, each list in its own order; the two are not
    // merged.
    std::vector<ScreenshotRequest> all = timed_;
    all.insert(all.end(), framed_.begin(), framed_.end());
    return all;
}

} // namespace vandro::frontend
