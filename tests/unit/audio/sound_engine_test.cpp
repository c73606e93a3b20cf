// The sound output engine against a kernel whose tasks the test steps by
// hand, in the order their priorities would give them on the console.
// First: see driver_fakes.h.
#include "fake_kernel.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "fake_heap.h"
#include "vandro_sound.h"

namespace audio_test {
namespace {

// Priorities the engine gives its play and update tasks; each pass steps the play task before the
// update task, as their priorities order them.
const INT8U playPrio = 5;
const INT8U updatePrio = 6;
// Bytes per buffer; the engine takes three buffers from one heap block.
const uint32_t bufSize = 64;

// The client's callback: fill number n sets every byte of its buffer to n.
struct Fill {
    const uint8_t* buffer;
    uint32_t len;
};
// Shared across tests, so SetUp clears it. fillNumbered writes the count after its own push, so
// fill 1 writes 1s and fill 3 writes 3s.
std::vector<Fill> fills;

void fillNumbered(uint8_t* buffer, uint32_t len) {
    fills.push_back(Fill{buffer, len});
    memset(buffer, static_cast<int>(fills.size()), len);
}

bool allBytes(const std::vector<uint8_t>& data, uint8_t value) {
    for (uint8_t b : data) {
        if (b != value) {
            return false;
        }
    }
    return true;
}

class SoundEngine : public ::testing::Test {
  protected:
    void SetUp() override { fills.clear(); }
    void TearDown() override { close(); }

    // Fields in waveout_args order: sample rate 44100, 16-bit format, 2 channels, then the volume.
    static waveout_args format(uint8_t volume) { return waveout_args{44100, 16, 2, volume}; }

    int start(uint32_t size = bufSize, uint8_t volume = 20,
              vandroSoundCallback callback = fillNumbered) {
        int result = vandroSoundInit(format(volume), size, callback);
        // Only a successful init arms close for TearDown; a failed start leaves nothing to stop.
        started_ = result == 0;
        return result;
    }

    // For starts that may have to stop a task again: the caller polls, so it
    // runs on a thread of its own while the play task is stepped.
    int startWhilePlayRuns(uint32_t size, vandroSoundCallback callback) {
        // Init may have to stop a play task it has already created and waits for it, so init runs
        // on a client thread while this thread steps the play task whenever it exists; done is
        // atomic because both threads read it.
        std::atomic<bool> done{false};
        int result = 0;
        std::thread client([&] {
            result = start(size, 20, callback);
            done = true;
        });
        while (!done) {
            if (kernel.alive(playPrio)) {
                kernel.step(playPrio);
            } else {
                std::this_thread::yield();
            }
        }
        client.join();
        return result;
    }

    // Close polls on the client's task, below both engine tasks, which are
    // stepped meanwhile until they end.
    void close() {
        if (!started_) {
            return;
        }
        // Close blocks until both tasks end, so it runs on its own thread while this one runs
        // play, then update, to their ends.
        std::thread client([] { vandroSoundClose(); });
        EXPECT_TRUE(kernel.runToEnd(playPrio));
        EXPECT_TRUE(kernel.runToEnd(updatePrio));
        client.join();
        started_ = false;
    }

    // One hand-over in steady play: the play task blocks in the device write,
    // then the update task refills what is due and sleeps.
    Block playOne() {
        Block written = kernel.step(playPrio);
        EXPECT_EQ(written.kind, Block::Write);
        EXPECT_EQ(kernel.step(updatePrio).kind, Block::Sleep);
        return written;
    }

    // The three buffers are consecutive thirds of the one block the engine allocated: buffer(2)
    // starts 2 * 64 = 128 bytes in.
    const uint8_t* buffer(int i) { return heap.onlyBlock() + i * bufSize; }

    FakeHeap heap;
    FakeKernel kernel;
    bool started_ = false;
};

// Kept first: the engine's state is the module's, and only a fresh process
// shows the load-time values.
TEST_F(SoundEngine, BeforeAnyInitNothingIsStartedAndVolumeStepsFromZero) {
    EXPECT_FALSE(vandroSoundIsPaused());
    EXPECT_STREQ(vandroSoundLastError(), "");
    vandroSoundClose();
    vandroSoundClearBuffers();
    EXPECT_TRUE(kernel.closed.empty());
    EXPECT_TRUE(kernel.deleted.empty());

    // Volume starts at 0, and one increase sends 1 to the firmware even with no device open.
    EXPECT_EQ(vandroSoundGetVolume(), 0);
    vandroSoundVolumeIncrease();
    EXPECT_EQ(kernel.volumes, std::vector<int>{1});
}

TEST_F(SoundEngine, InitOpensTheDeviceAndStartsBothTasksPausedOverZeroedBuffers) {
    ASSERT_EQ(start(bufSize, 25), 0);

    EXPECT_TRUE(vandroSoundIsPaused());
    EXPECT_EQ(vandroSoundGetVolume(), 25);
    EXPECT_STREQ(vandroSoundLastError(), "No Error");
    EXPECT_TRUE(kernel.volumes.empty()) << "the starting volume travels in the record";

    ASSERT_EQ(kernel.opened.size(), 1u);
    EXPECT_EQ(kernel.opened[0].sample_rate, 44100u);
    EXPECT_EQ(kernel.opened[0].format, 16);
    EXPECT_EQ(kernel.opened[0].channel, 2);
    EXPECT_EQ(kernel.opened[0].volume, 25);

    EXPECT_EQ(kernel.created, (std::vector<INT8U>{playPrio, updatePrio}));
    EXPECT_EQ(kernel.records[playPrio].arg, nullptr);
    // The tasks get separate stacks, and the play task's argument is null.
    EXPECT_NE(kernel.records[playPrio].stackTop, kernel.records[updatePrio].stackTop);

    ASSERT_EQ(heap.held(), 1u);
    // One block of 3 * 64 = 192 bytes holds every buffer, and all of it starts zeroed.
    EXPECT_EQ(heap.sizeOf(heap.onlyBlock()), 3 * bufSize);
    std::vector<uint8_t> block(heap.onlyBlock(), heap.onlyBlock() + 3 * bufSize);
    EXPECT_TRUE(allBytes(block, 0));

    // While paused, each task only sleeps a tick per pass: nothing is written and the callback is
    // never asked for data.
    for (int i = 0; i < 3; ++i) {
        Block play = kernel.step(playPrio);
        EXPECT_EQ(play.kind, Block::Sleep);
        EXPECT_EQ(play.ticks, 1u);
        EXPECT_EQ(kernel.step(updatePrio).kind, Block::Sleep);
    }
    EXPECT_EQ(kernel.writes, 0);
    EXPECT_TRUE(fills.empty());
}

TEST_F(SoundEngine, HandsTheInitZerosOverTwiceThenTheCallbackDataInOrder) {
    ASSERT_EQ(start(), 0);
    vandroSoundPause(false);

    // The play task hands over buffer 1, then buffer 2, both still zero, while the update task
    // fills buffers 0, 1 and 2 in turn with 1s, 2s and 3s. From hand-over 2 on, the data counts 1,
    // 2, 3 and so on in play order.
    const int expectedBuffer[] = {1, 2, 0, 1, 2, 0, 1, 2};
    const uint8_t expectedData[] = {0, 0, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 8; ++i) {
        Block written = playOne();
        EXPECT_EQ(written.buffer, buffer(expectedBuffer[i])) << "hand-over " << i;
        ASSERT_EQ(written.data.size(), bufSize);
        EXPECT_TRUE(allBytes(written.data, expectedData[i])) << "hand-over " << i;
    }
    // Each refill lands in the buffer handed over one step earlier.
    ASSERT_GE(fills.size(), 3u);
    for (size_t i = 0; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i].buffer, buffer(static_cast<int>(i % 3)));
        EXPECT_EQ(fills[i].len, bufSize);
    }
}

TEST_F(SoundEngine, PauseStopsTheHandOversAndResumeGoesOnWithTheNextBuffer) {
    ASSERT_EQ(start(), 0);
    vandroSoundPause(false);
    Block last;
    for (int i = 0; i < 4; ++i) {
        last = playOne();
    }
    // Four hand-overs end at buffer 1 (the sequence 1, 2, 0, 1).
    ASSERT_EQ(last.buffer, buffer(1));

    vandroSoundPause(true);
    EXPECT_TRUE(vandroSoundIsPaused());
    kernel.step(playPrio); // finishes the pass it was in
    int writes = kernel.writes;
    size_t filled = fills.size();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(kernel.step(playPrio).kind, Block::Sleep);
        EXPECT_EQ(kernel.step(updatePrio).kind, Block::Sleep);
    }
    EXPECT_EQ(kernel.writes, writes) << "nothing reaches the device while paused";
    EXPECT_EQ(fills.size(), filled) << "nothing is due once the update task has caught up";

    vandroSoundPause(false);
    // Play resumes at buffer 2, which holds fill 3, made before the pause, exactly as hand-over 4
    // of unpaused play would.
    Block resumed = kernel.step(playPrio);
    ASSERT_EQ(resumed.kind, Block::Write);
    EXPECT_EQ(resumed.buffer, buffer(2));
    EXPECT_TRUE(allBytes(resumed.data, 3)) << "the data produced before the pause";
}

TEST_F(SoundEngine, CloseEndsBothTasksReleasesTheBlockAndClosesTheDevice) {
    ASSERT_EQ(start(bufSize, 12), 0);
    vandroSoundPause(false);
    playOne();
    playOne();

    close();

    EXPECT_FALSE(kernel.alive(playPrio));
    EXPECT_FALSE(kernel.alive(updatePrio));
    // Both tasks are deleted, play first, and the handle given to the device's close is the one
    // open returned.
    EXPECT_EQ(kernel.deleted, (std::vector<INT8U>{playPrio, updatePrio}));
    EXPECT_EQ(heap.held(), 0u);
    EXPECT_EQ(kernel.closed, std::vector<waveout_inst*>{kernel.handle()});
    EXPECT_STREQ(vandroSoundLastError(), "No Error");
    // Close leaves the last error and the volume as they were.
    EXPECT_EQ(vandroSoundGetVolume(), 12);

    // The released block must be out of reach now.
    vandroSoundClearBuffers();
    vandroSoundClose();
    EXPECT_EQ(kernel.closed.size(), 1u);

    // And a new start begins from scratch.
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(kernel.created, (std::vector<INT8U>{playPrio, updatePrio, playPrio, updatePrio}));
    EXPECT_EQ(kernel.opened.size(), 2u);
    EXPECT_EQ(heap.held(), 1u);
    vandroSoundPause(false);
    Block first = kernel.step(playPrio);
    // A restart first hands over buffer 1 of fresh zeros, as the first start did.
    EXPECT_EQ(first.buffer, buffer(1));
    EXPECT_TRUE(allBytes(first.data, 0));
}

TEST_F(SoundEngine, ClearBuffersZeroesTheWholeBlock) {
    ASSERT_EQ(start(), 0);
    vandroSoundPause(false);
    for (int i = 0; i < 4; ++i) {
        playOne();
    }
    // All three buffers are cleared, including those holding data not yet played.
    vandroSoundClearBuffers();
    std::vector<uint8_t> block(heap.onlyBlock(), heap.onlyBlock() + 3 * bufSize);
    EXPECT_TRUE(allBytes(block, 0));
}

TEST_F(SoundEngine, ASecondInitWhileStartedLeavesTheRunningEngineAlone) {
    ASSERT_EQ(start(), 0);
    // Refused with -1, and nothing new is allocated, opened or created; the running engine still
    // hands over buffer 1 first.
    EXPECT_EQ(vandroSoundInit(format(20), bufSize, fillNumbered), -1);
    EXPECT_EQ(heap.held(), 1u);
    EXPECT_EQ(kernel.opened.size(), 1u);
    EXPECT_EQ(kernel.created.size(), 2u);
    vandroSoundPause(false);
    EXPECT_EQ(kernel.step(playPrio).buffer, buffer(1));
}

struct StartFailure {
    const char* name;
    void (*arrange)(FakeHeap&, FakeKernel&);
    uint32_t size;
    vandroSoundCallback callback;
    const char* lastError; // null: left as it was
    size_t opened;
    bool closed;
    std::vector<INT8U> ended; // tasks that ran and had to be stopped
};

// Failure messages name the case, not its bytes.
void PrintTo(const StartFailure& c, std::ostream* os) {
    *os << c.name;
}

class SoundEngineStartFailure : public SoundEngine,
                                public ::testing::WithParamInterface<StartFailure> {};

// Whatever fails, init reports it and leaves nothing running, open or
// allocated, so the next start begins cleanly.
TEST_P(SoundEngineStartFailure, ReportsItAndLeavesNothingBehind) {
    const StartFailure& c = GetParam();
    c.arrange(heap, kernel);
    // Kept so that cases with a null lastError can check the message was left unchanged.
    std::string before = vandroSoundLastError();

    EXPECT_EQ(startWhilePlayRuns(c.size, c.callback), -1);

    EXPECT_EQ(vandroSoundLastError(), std::string(c.lastError ? c.lastError : before.c_str()));
    EXPECT_EQ(heap.held(), 0u);
    EXPECT_EQ(kernel.opened.size(), c.opened);
    EXPECT_EQ(kernel.closed.size(), c.closed ? 1u : 0u);
    // The created and deleted lists match: any task started before the failure was ended, and a
    // refused task never appears as created.
    EXPECT_EQ(kernel.created, c.ended);
    EXPECT_EQ(kernel.deleted, c.ended);
    EXPECT_FALSE(kernel.alive(playPrio));
    EXPECT_FALSE(kernel.alive(updatePrio));

    vandroSoundClose();
    EXPECT_EQ(kernel.closed.size(), c.closed ? 1u : 0u) << "a failed start is not started";

    // With the faults cleared, a normal start must succeed and create both tasks anew.
    kernel.clearFaults();
    size_t earlier = kernel.created.size();
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(std::vector<INT8U>(kernel.created.begin() + earlier, kernel.created.end()),
              (std::vector<INT8U>{playPrio, updatePrio}));
}

// Cases with no lastError fail before the device is opened. NoDeviceHandle calls open once but
// gets no handle to close, the refused tasks close the device, and UpdateTaskRefused also stops
// the play task it had already started.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundEngineStartFailure,
    ::testing::Values(
        StartFailure{"NoBufferBlock",
                     [](FakeHeap& h, FakeKernel&) { h.failAllocation(1); },
                     bufSize,
                     fillNumbered,
                     nullptr,
                     0,
                     false,
                     {}},
        StartFailure{
            "EmptyBuffers", [](FakeHeap&, FakeKernel&) {}, 0, fillNumbered, nullptr, 0, false, {}},
        StartFailure{
            "NoCallback", [](FakeHeap&, FakeKernel&) {}, bufSize, nullptr, nullptr, 0, false, {}},
        StartFailure{"NoDeviceHandle",
                     [](FakeHeap&, FakeKernel& k) { k.failOpen(); },
                     bufSize,
                     fillNumbered,
                     "Unable to open the wave-out device",
                     1,
                     false,
                     {}},
        StartFailure{"PlayTaskRefused",
                     [](FakeHeap&, FakeKernel& k) { k.refuse(playPrio, 40); },
                     bufSize,
                     fillNumbered,
                     "Unable to start the play task",
                     1,
                     true,
                     {}},
        StartFailure{"UpdateTaskRefused",
                     [](FakeHeap&, FakeKernel& k) { k.refuse(updatePrio, 40); },
                     bufSize,
                     fillNumbered,
                     "Unable to start the update task",
                     1,
                     true,
                     {playPrio}}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return info.param.name; });

// Volume is held within 0..30: an increase from 30 sends 30, -5 becomes 0, a decrease from 0 stays
// 0, 100 becomes 30, and each call reaches the firmware even when the value does not change.
TEST_F(SoundEngine, OnTheConsoleTheVolumeReachesTheFirmwareOnEveryStep) {
    ASSERT_EQ(start(bufSize, 30), 0);
    vandroSoundVolumeIncrease();
    vandroSoundSetVolume(-5);
    vandroSoundVolumeDecrease();
    vandroSoundSetVolume(100);
    vandroSoundSetVolume(17);
    EXPECT_EQ(kernel.volumes, (std::vector<int>{30, 0, 0, 30, 17}));
    EXPECT_EQ(vandroSoundGetVolume(), 17);
}

} // namespace
} // namespace audio_test
