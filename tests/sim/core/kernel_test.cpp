// The kernel's bookkeeping on its own, without a CPU: who is ready, what the
// calls answer, what a tick does.
#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/kernel.h"

#include <gtest/gtest.h>

using namespace vandro::sim;

namespace {

// A code address that the task bodies start at.
constexpr uint32_t kEntry = 0x13800000;
constexpr uint32_t kStack = 0x10400000;
// A guest address where a pend's error byte is written when its wait ends.
constexpr uint32_t kErr = 0x10500000;

class KernelTest : public ::testing::Test {
  protected:
    // The tick count starts at 100, so two ticks give 102 below. 0x10000008 becomes each new
    // task's return address.
    KernelTest() : kernel_(memory_, 100, 0x10000008) {}

    // Makes `priority` the running task, as the run loop would.
    void run(unsigned priority) { kernel_.setCurrent(*kernel_.task(priority)); }

    GuestMemory memory_;
    Kernel kernel_;
};

} // namespace

TEST_F(KernelTest, NewTasksStartWithTheirArgumentAndAnAlignedStack) {
    // The low bit of the entry marks Thumb code: pc gets kEntry without it, and the Thumb bit goes
    // into cpsr. kStack + 0x0FFC is the top word, so sp sits one word above it at kStack + 0x1000,
    // which is 8-aligned.
    ASSERT_EQ(kernel_.createTask(kEntry | 1, 0x1234, kStack + 0x0FFC, 12), os::kNoErr);
    const Task& t = *kernel_.task(12);
    EXPECT_EQ(t.context.regs[0], 0x1234u);
    EXPECT_EQ(t.context.regs[13], kStack + 0x1000) << "the top word is the first pushed";
    EXPECT_EQ(t.context.regs[13] % 8, 0u);
    EXPECT_EQ(t.context.regs[14], 0x10000008u) << "a returning body lands in the firmware";
    EXPECT_EQ(t.context.regs[15], kEntry);
    EXPECT_TRUE(t.context.cpsr & CpuContext::kThumbBit);
    EXPECT_EQ(kernel_.highestReady(), &t);
}

TEST_F(KernelTest, TheHighestReadyTaskIsTheSmallestNumber) {
    kernel_.createTask(kEntry, 0, kStack, 20);
    kernel_.createTask(kEntry, 0, kStack, 7);
    kernel_.createTask(kEntry, 0, kStack, 9);
    EXPECT_EQ(kernel_.highestReady()->priority, 7u);
    run(7);
    // The running task 7 sleeps for two ticks, so 9 becomes the highest ready task.
    kernel_.delayCurrent(2);
    EXPECT_EQ(kernel_.highestReady()->priority, 9u);
    kernel_.tick();
    EXPECT_EQ(kernel_.highestReady()->priority, 9u);
    kernel_.tick();
    EXPECT_EQ(kernel_.highestReady()->priority, 7u) << "awake after exactly two ticks";
    EXPECT_EQ(kernel_.ticks(), 102u);
}

TEST_F(KernelTest, PendPostAndTimeOut) {
    kernel_.createTask(kEntry, 0, kStack, 5);
    kernel_.createTask(kEntry, 0, kStack, 8);
    const uint32_t sem = kernel_.createSemaphore(0);
    ASSERT_NE(sem, 0u);
    // 0xEE marks err as not yet written.
    uint8_t err = 0xEE;

    run(5);
    // A time-out of 0 waits for ever. false means the task now waits instead of getting an answer
    // at once.
    EXPECT_FALSE(kernel_.pendSemaphore(sem, 0, kErr, err));
    run(8);
    // Task 8 waits for 2 ticks, and its error byte goes to kErr + 1 in guest memory when the wait
    // ends.
    EXPECT_FALSE(kernel_.pendSemaphore(sem, 2, kErr + 1, err));
    EXPECT_EQ(kernel_.highestReady(), nullptr);
    EXPECT_FALSE(kernel_.deadlocked()) << "one waiter has a time-out";

    kernel_.tick();
    kernel_.tick();
    EXPECT_EQ(kernel_.highestReady()->priority, 8u);
    EXPECT_EQ(memory_.read8(kErr + 1), os::kTimeout);

    // Task 5 is still waiting, so the post wakes it with kNoErr written at kErr and leaves the
    // count at 0.
    EXPECT_EQ(kernel_.postSemaphore(sem), os::kNoErr);
    EXPECT_TRUE(kernel_.task(5)->ready()) << "the post went to the waiter, not the count";
    EXPECT_EQ(memory_.read8(kErr), os::kNoErr);
    run(5);
    EXPECT_FALSE(kernel_.pendSemaphore(sem, 0, kErr, err)) << "the count stayed 0";
    EXPECT_FALSE(kernel_.deadlocked());
}

TEST_F(KernelTest, HandlesThatAreNoSemaphore) {
    kernel_.createTask(kEntry, 0, kStack, 5);
    run(5);
    struct Case {
        uint32_t handle;
        uint8_t err;
    } cases[] = {{0, os::kErrPeventNull},
                 {layout::kEventBlocks + 3, os::kErrEventType},
                 {layout::kEventBlocks + layout::kEventBlockSize * 200, os::kErrEventType},
                 {0xFFFFFFF0, os::kErrEventType}};
    // Each handle is refused at once: pend returns true with the error, post returns the error,
    // and delete hands the handle back instead of 0.
    for (const Case& c : cases) {
        uint8_t err = 0;
        EXPECT_TRUE(kernel_.pendSemaphore(c.handle, 0, kErr, err));
        EXPECT_EQ(err, c.err) << std::hex << c.handle;
        EXPECT_EQ(kernel_.postSemaphore(c.handle), c.err) << std::hex << c.handle;
        EXPECT_EQ(kernel_.deleteSemaphore(c.handle, os::kDeleteAlways, err), c.handle);
        EXPECT_EQ(err, c.err);
    }
}

TEST_F(KernelTest, SemaphoresRunOutAndComeBack) {
    std::vector<uint32_t> handles;
    // createSemaphore gives 0 once all kEventCount blocks are in use.
    for (uint32_t h; (h = kernel_.createSemaphore(1)) != 0;)
        handles.push_back(h);
    EXPECT_EQ(handles.size(), layout::kEventCount);
    uint8_t err = 0xEE;
    EXPECT_EQ(kernel_.deleteSemaphore(handles[7], os::kDeleteNoPend, err), 0u);
    EXPECT_EQ(err, os::kNoErr);
    // The deleted handle's block is handed out again.
    EXPECT_EQ(kernel_.createSemaphore(0), handles[7]);
}

TEST_F(KernelTest, DeadlockIsEveryTaskWaitingForever) {
    EXPECT_TRUE(kernel_.deadlocked()) << "no task at all";
    kernel_.createTask(kEntry, 0, kStack, 5);
    EXPECT_FALSE(kernel_.deadlocked());
    run(5);
    // Waiting on a device never counts as deadlock.
    kernel_.blockCurrentOnDevice();
    EXPECT_FALSE(kernel_.deadlocked()) << "a device always answers";
    kernel_.wake(*kernel_.task(5), 0);
    uint8_t err;
    // A pend that waits for ever on a count of 0, with no other task, leaves nothing to wake it.
    kernel_.pendSemaphore(kernel_.createSemaphore(0), 0, 0, err);
    EXPECT_TRUE(kernel_.deadlocked());
    // kPrioritySelf deletes the running task, leaving none alive.
    EXPECT_EQ(kernel_.deleteTask(os::kPrioritySelf), os::kNoErr);
    EXPECT_EQ(kernel_.tasksAlive(), 0u);
}
