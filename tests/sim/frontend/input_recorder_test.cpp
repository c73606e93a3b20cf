/*
 * Tests InputRecorder, which takes InputState samples in rising time order and keeps only those
 * that differ from the state already held. text() writes those changes in the script format that
 * InputScript::parse reads back to the same states. changes() exposes the list, save() writes the
 * text to a file, and forgetFrom() drops every change from a given time onward.
 */
#include "key_bits.h"
#include "temp_dir.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/input_script.h"

#include <gtest/gtest.h>

using namespace vandro::frontend;

TEST(InputRecorder, RecordingReplaysTheSameStatesAtEveryPoll) {
    // Polls every 16667 us with a few changes, one of them on quit alone.
    std::vector<std::pair<uint64_t, InputState>> samples;
    // Two hundred polls, one every 16667 us, give the times 0 to 199 * 16667.
    for (uint64_t frame = 0; frame < 200; ++frame) {
        InputState s;
        if (frame >= 10 && frame < 40)
            s.status |= kA;
        if (frame >= 30 && frame < 90)
            s.status |= kLeft;
        // Frame 120 alone: a press lasting a single poll must still be kept.
        if (frame >= 120 && frame < 121)
            s.status |= kB;
        if (frame >= 150 && frame < 160)
            s.quit = true;
        if (frame >= 170 && frame < 175)
            s.status |= 1u; // a key that is no button
        samples.emplace_back(frame * 16667, s);
    }
    InputRecorder recorder;
    for (const auto& [time, state] : samples)
        recorder.record(time, state);

    const InputScript replay = InputScript::parse(recorder.text());
    for (const auto& [time, state] : samples) {
        EXPECT_EQ(replay.at(time), state) << "at " << time;
        // The guest may also look between polls: the state holds until the next.
        EXPECT_EQ(replay.at(time + 16666), state) << "after " << time;
    }
    // Ten changes: A down at 10, LEFT added at 30, A up at 40, LEFT up at 90, B down and up at 120
    // and 121, quit on and off at 150 and 160, and bit 0 on and off at 170 and 175.
    EXPECT_EQ(replay.changes().size(), 10u);
}

TEST(InputRecorder, WritesOneReadableLinePerChange) {
    InputRecorder recorder;
    // An empty state at time 0 is no change, so it writes no line; the repeat at 33334 writes none
    // either.
    recorder.record(0, {});
    recorder.record(16667, {kA | kLeft, false});
    recorder.record(33334, {kA | kLeft, false});
    recorder.record(2000000, {0, true});
    recorder.record(2500000, {});
    // Each time is written in the largest unit that divides it exactly: 16667 us stays in us,
    // 2000000 becomes 2s and 2500000 becomes 2500ms. Buttons print as LEFT before A, and an empty
    // state prints as "-".
    EXPECT_EQ(recorder.text(), "# vandro-sim input, recorded from the window's keys and mouse\n"
                               "16667us LEFT A\n"
                               "2s QUIT\n"
                               "2500ms -\n");
}

// The finger is recorded with the keys, as TOUCH X,Y on the lines it is
// down; a move is a change, and so is a lift, and the text replays them.
TEST(InputRecorder, RecordsTheFingerAsTouchLines) {
    InputRecorder recorder;
    auto touching = [](uint32_t status, uint16_t x, uint16_t y) {
        InputState s;
        s.status = status;
        s.touch = {true, x, y};
        return s;
    };
    // The sample at 20000 repeats the one at 10000 and writes no line; the sample at 40000 keeps A
    // held but lifts the finger, which is a change.
    const std::vector<std::pair<uint64_t, InputState>> samples = {
        {0, {}},
        {10000, touching(0, 100, 50)},
        {20000, touching(0, 100, 50)},
        {30000, touching(kA, 101, 52)},
        {40000, InputState{kA, false, {}}},
        {50000, touching(0, 0, 239)},
        {60000, {}},
    };
    for (const auto& [time, state] : samples)
        recorder.record(time, state);
    EXPECT_EQ(recorder.text(), "# vandro-sim input, recorded from the window's keys and mouse\n"
                               "10ms TOUCH 100,50\n"
                               "30ms A TOUCH 101,52\n"
                               "40ms A\n"
                               "50ms TOUCH 0,239\n"
                               "60ms -\n");
    const InputScript replay = InputScript::parse(recorder.text());
    for (const auto& [time, state] : samples)
        EXPECT_EQ(replay.at(time), state) << "at " << time;
}

TEST(InputRecorder, LaterSampleAtTheSameTimeWins) {
    InputRecorder recorder;
    recorder.record(100, {kA, false});
    recorder.record(200, {kB, false});
    recorder.record(200, {kA, false}); // back to what was held: no change at all
    recorder.record(300, {kB, false});
    recorder.record(300, {kLeft, false});
    // At 200 the later kA sample equals what was held, so the kB change is undone. At 300, kLeft
    // replaces kB, which leaves two changes.
    ASSERT_EQ(recorder.changes().size(), 2u);
    EXPECT_EQ(recorder.changes()[0].time, 100u);
    EXPECT_EQ(recorder.changes()[1].time, 300u);
    EXPECT_EQ(recorder.changes()[1].state.status, kLeft);
}

TEST(InputRecorder, RefusesTimeGoingBackwards) {
    InputRecorder recorder;
    recorder.record(500, {kA, false});
    // A sample earlier than the last one recorded throws Error.
    EXPECT_THROW(recorder.record(400, {}), Error);
}

TEST(InputRecorder, SavesToAFileThatLoads) {
    TempDir dir;
    InputRecorder recorder;
    recorder.record(1000, {kB, false});
    recorder.save(dir.file("rec.keys"));
    EXPECT_EQ(InputScript::load(dir.file("rec.keys")).at(1000).status, kB);
    // Saving into a folder that does not exist throws Error.
    EXPECT_THROW(recorder.save(dir.file("no/such/folder/rec.keys")), Error);
}

TEST(InputRecorder, ForgetsTheChangesOfAShortcutsWayIn) {
    InputRecorder r;
    r.record(100, {1u << 20, false});
    r.record(200, {0, false});
    r.record(300, {1u << 31, false}); // Left Ctrl, on its way to Ctrl+Q
    r.record(350, {1u << 31, false});
    // forgetFrom(300) drops the changes at 300 and later, and 350 was no change anyway. That
    // leaves the ones at 100 and 200, and forgetFrom(0) then empties the list.
    r.forgetFrom(300);
    ASSERT_EQ(r.changes().size(), 2u);
    EXPECT_EQ(r.changes().back().time, 200u);
    r.forgetFrom(0);
    EXPECT_TRUE(r.changes().empty());
}
