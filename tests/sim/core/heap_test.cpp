#include "vandro/sim/firmware_heap.h"

#include <gtest/gtest.h>

using vandro::sim::FirmwareHeap;

constexpr uint32_t kBase = 0x10800000;

TEST(FirmwareHeap, FreedSpaceIsCoalescedAndReused) {
    FirmwareHeap heap(kBase, 1 << 20, 1 << 20);
    const uint32_t a = heap.allocate(100), b = heap.allocate(100), c = heap.allocate(100);
    EXPECT_EQ(a, kBase);
    EXPECT_EQ(b, kBase + 104);
    EXPECT_EQ(c, kBase + 208);
    EXPECT_TRUE(heap.release(a));
    EXPECT_TRUE(heap.release(b));
    // a and b merged: 208 bytes fit where they were.
    EXPECT_EQ(heap.allocate(200), kBase);
    EXPECT_EQ(heap.blocksHeld(), 2u);
    EXPECT_EQ(heap.bytesHeld(), 200u + 104u);
}

TEST(FirmwareHeap, RefusesWhatItDoesNotHold) {
    FirmwareHeap heap(kBase, 1 << 20, 1 << 20);
    const uint32_t a = heap.allocate(16);
    EXPECT_FALSE(heap.release(a + 8)) << "inside a block";
    EXPECT_FALSE(heap.release(0x12345678)) << "never handed out";
    EXPECT_TRUE(heap.release(a));
    EXPECT_FALSE(heap.release(a)) << "freed twice";
    EXPECT_EQ(heap.blocksHeld(), 0u);
}

TEST(FirmwareHeap, ZeroBytesStillGetADistinctBlock) {
    FirmwareHeap heap(kBase, 1 << 20, 1 << 20);
    const uint32_t a = heap.allocate(0), b = heap.allocate(0);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
}

TEST(FirmwareHeap, LimitAndChosenFailures) {
    FirmwareHeap heap(kBase, 1 << 20, 4096, {2, 4});
    EXPECT_NE(heap.allocate(1000), 0u); // 1st
    EXPECT_EQ(heap.allocate(8), 0u);    // 2nd fails by choice
    EXPECT_NE(heap.allocate(3000), 0u); // 3rd
    EXPECT_EQ(heap.allocate(8), 0u);    // 4th fails by choice
    EXPECT_EQ(heap.allocate(100), 0u);  // 5th: over the limit
    EXPECT_NE(heap.allocate(40), 0u);   // 6th fits under it
    EXPECT_EQ(heap.allocations(), 6u);
    EXPECT_LE(heap.bytesHeld(), 4096u);
}

TEST(FirmwareHeap, HugeRequestsDoNotWrap) {
    FirmwareHeap heap(kBase, 1 << 20, 0xFFFFFFFF);
    EXPECT_EQ(heap.allocate(0xFFFFFFFF), 0u);
    EXPECT_EQ(heap.allocate(0xFFFFFFF9), 0u);
    EXPECT_EQ(heap.bytesHeld(), 0u);
}
