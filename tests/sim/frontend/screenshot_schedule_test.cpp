/*
 * Checks how ScreenshotSchedule reads TIME:FILE.png and frame:N:FILE.png requests, how it refuses
 * bad ones, and how it hands requests back. Each case starts from a fresh schedule, calls add,
 * then inspects pending(), nextDue(), takeDue() or takeFrame(). A refused request must throw Error
 * and leave the schedule empty. Timed requests come back in time order, with equal times in the
 * order they were added, and each is handed out only once.
 */
#include "vandro/frontend/error.h"
#include "vandro/frontend/screenshot_schedule.h"

#include <gtest/gtest.h>

using namespace vandro::frontend;

// Times are in microseconds, and a bare number counts as milliseconds (100 gives 100000). Only the
// first colon splits the time from the path, so a path keeps its own colons, as in
// "C:odd:name.png".
TEST(ScreenshotSchedule, ParsesTimeAndFileName) {
    const struct {
        const char* spec;
        uint64_t time;
        const char* path;
    } cases[] = {
        {"2.5s:title.png", 2500000, "title.png"},
        {"100:out/a.png", 100000, "out/a.png"},
        {"16667us:C:odd:name.png", 16667, "C:odd:name.png"},
        {"0ms:/tmp/first frame.png", 0, "/tmp/first frame.png"},
    };
    for (const auto& c : cases) {
        ScreenshotSchedule schedule;
        schedule.add(c.spec);
        ASSERT_EQ(schedule.pending().size(), 1u) << c.spec;
        EXPECT_EQ(schedule.pending()[0].time, c.time) << c.spec;
        EXPECT_EQ(schedule.pending()[0].path, c.path) << c.spec;
    }
}

// Each message is looked for as a substring of what(). The first and fifth cases show the full
// form with the request quoted. Text before the first colon that is no time, as in "title.png:2s",
// is reported as a bad time rather than a missing file.
TEST(ScreenshotSchedule, RefusesMalformedRequests) {
    const struct {
        const char* spec;
        const char* message;
    } cases[] = {
        {"title.png", "bad screenshot request 'title.png': expected TIME:FILE.png"},
        {":title.png", "expected TIME:FILE.png"},
        {"2s:", "expected TIME:FILE.png"},
        {"", "expected TIME:FILE.png"},
        {"title.png:2s", "bad screenshot request 'title.png:2s': bad time 'title.png'"},
        {"2 s:a.png", "bad time '2 s'"},
    };
    for (const auto& c : cases) {
        ScreenshotSchedule schedule;
        try {
            schedule.add(c.spec);
            ADD_FAILURE() << "accepted '" << c.spec << "'";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // A failed add must leave nothing pending.
        EXPECT_TRUE(schedule.empty());
    }
}

TEST(ScreenshotSchedule, HandsOutDueRequestsInTimeOrderOnce) {
    ScreenshotSchedule schedule;
    for (const char* spec : {"3s:c.png", "1s:a1.png", "2s:b.png", "1s:a2.png"})
        schedule.add(spec);
    EXPECT_EQ(schedule.nextDue(), 1000000u);

    // 999999 is one microsecond before the earliest request at 1s, so nothing is due yet.
    EXPECT_TRUE(schedule.takeDue(999999).empty());
    auto due = schedule.takeDue(2000000);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].path, "a1.png"); // equal times keep the order given
    EXPECT_EQ(due[1].path, "a2.png");
    EXPECT_EQ(due[2].path, "b.png");
    // Requests already handed out are gone, so asking again at the same time returns nothing.
    EXPECT_TRUE(schedule.takeDue(2000000).empty());
    EXPECT_EQ(schedule.nextDue(), 3000000u);

    due = schedule.takeDue(UINT64_MAX);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].path, "c.png");
    EXPECT_TRUE(schedule.empty());
    // UINT64_MAX is what nextDue reports once no timed request is left.
    EXPECT_EQ(schedule.nextDue(), UINT64_MAX);
}

TEST(ScreenshotSchedule, AddressesFramesByNumberApartFromTimes) {
    ScreenshotSchedule schedule;
    schedule.add("frame:3:c.png");
    schedule.add("1s:timed.png");
    schedule.add("frame:1:a.png", ShotUse::Compare);
    schedule.add("frame:3:C:odd.png");
    EXPECT_EQ(schedule.nextDue(), 1000000u) << "frame requests have no time";
    // Only the timed request comes out of takeDue, even at UINT64_MAX; the three frame requests
    // stay pending.
    EXPECT_TRUE(schedule.takeDue(UINT64_MAX).size() == 1);

    // takeFrame(2) returns the frame 1 request and leaves both frame 3 requests for takeFrame(3).
    // The use given to add and the "frame 1" moment travel with the request.
    auto first = schedule.takeFrame(2);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].path, "a.png");
    EXPECT_EQ(first[0].use, ShotUse::Compare);
    EXPECT_EQ(first[0].moment(), "frame 1");
    auto third = schedule.takeFrame(3);
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(third[0].path, "c.png");
    EXPECT_EQ(third[1].path, "C:odd.png");
    EXPECT_TRUE(schedule.empty());
}

TEST(ScreenshotSchedule, RefusesBadFrameRequests) {
    // Frame numbers start at 1 and are plain digits, and a file name must follow the second colon.
    for (const char* request : {"frame:0:a.png", "frame:x:a.png", "frame:12",
                                "frame:12:", "frame::a.png", "frame:-1:a.png"}) {
        ScreenshotSchedule schedule;
        EXPECT_THROW(schedule.add(request), Error) << request;
        EXPECT_TRUE(schedule.empty()) << request;
    }
}
