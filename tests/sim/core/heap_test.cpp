/*
 * Checks FirmwareHeap, which hands out guest addresses upward from kBase in blocks rounded to 8
 * bytes. It merges freed neighbours, fails chosen allocations, keeps a limit on bytes held and can
 * leave guard bytes after each block. It also checks HeapGuard, which lays those guards in
 * GuestMemory and reports writes past a block's asked size.
 */
#include "vandro/sim/firmware_heap.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/heap_guard.h"

#include <gtest/gtest.h>

using vandro::sim::FirmwareHeap;
using vandro::sim::GuestMemory;
using vandro::sim::HeapGuard;

constexpr uint32_t kBase = 0x10800000;

TEST(FirmwareHeap, FreedSpaceIsCoalescedAndReused) {
    FirmwareHeap heap(kBase, 1 << 20, 1 << 20);
    const uint32_t a = heap.allocate(100), b = heap.allocate(100), c = heap.allocate(100);
    EXPECT_EQ(a, kBase);
    // 100 bytes take 104, the next multiple of 8.
    EXPECT_EQ(b, kBase + 104);
    EXPECT_EQ(c, kBase + 208);
    EXPECT_TRUE(heap.release(a));
    EXPECT_TRUE(heap.release(b));
    // a and b merged: 208 bytes fit where they were.
    EXPECT_EQ(heap.allocate(200), kBase);
    // bytesHeld counts the 200 bytes just given plus c's 104.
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
    // The third argument caps the bytes held at 4096, and {2, 4} are the 1-based calls that fail
    // on purpose.
    FirmwareHeap heap(kBase, 1 << 20, 4096, {2, 4});
    EXPECT_NE(heap.allocate(1000), 0u); // 1st
    EXPECT_EQ(heap.allocate(8), 0u);    // 2nd fails by choice
    EXPECT_NE(heap.allocate(3000), 0u); // 3rd
    EXPECT_EQ(heap.allocate(8), 0u);    // 4th fails by choice
    // 1000 + 3000 bytes are held, so 100 more would pass 4096, while 40 more makes only 4040.
    EXPECT_EQ(heap.allocate(100), 0u);  // 5th: over the limit
    EXPECT_NE(heap.allocate(40), 0u);   // 6th fits under it
    // Calls that failed count as allocations too.
    EXPECT_EQ(heap.allocations(), 6u);
    EXPECT_LE(heap.bytesHeld(), 4096u);
}

TEST(FirmwareHeap, HugeRequestsDoNotWrap) {
    FirmwareHeap heap(kBase, 1 << 20, 0xFFFFFFFF);
    EXPECT_EQ(heap.allocate(0xFFFFFFFF), 0u);
    // Rounded up to a multiple of 8, this size would pass 32 bits and wrap, and it is refused.
    EXPECT_EQ(heap.allocate(0xFFFFFFF9), 0u);
    EXPECT_EQ(heap.bytesHeld(), 0u);
}

TEST(FirmwareHeap, TellsADoubleFreeFromAnAddressInsideABlockOrNeverGiven) {
    FirmwareHeap heap(kBase, 1 << 20, 1 << 20);
    const uint32_t a = heap.allocate(24), b = heap.allocate(24);
    ASSERT_TRUE(heap.release(a));
    // The heap remembers freed blocks, so misuse can tell a second release of a from an address
    // inside b and from one never handed out.
    EXPECT_EQ(heap.misuse(a), FirmwareHeap::Misuse::AlreadyFreed);
    EXPECT_EQ(heap.freedAt(a)->size, 24u);
    EXPECT_EQ(heap.misuse(b + 8), FirmwareHeap::Misuse::InsideABlock);
    EXPECT_EQ(heap.heldAround(b + 8)->start, b);
    EXPECT_EQ(heap.misuse(kBase + 0x8000), FirmwareHeap::Misuse::NeverHandedOut);
    // Handed out again, the address is a live block's: no longer freed.
    EXPECT_EQ(heap.allocate(16), a);
    EXPECT_FALSE(heap.freedAt(a));
    EXPECT_FALSE(heap.release(a + 4));
    EXPECT_EQ(heap.misuse(a + 4), FirmwareHeap::Misuse::InsideABlock);
}

TEST(FirmwareHeap, GuardsTakeRoomButNotFromTheLimit) {
    // The last argument puts 16 guard bytes after each block. Blocks then lie 1016 apart, but each
    // counts only 1000 against the 4000 limit.
    FirmwareHeap guarded(kBase, 1 << 20, 4000, {}, 16);
    FirmwareHeap plain(kBase, 1 << 20, 4000);
    for (int i = 0; i < 4; ++i) {
        const uint32_t g = guarded.allocate(1000), p = plain.allocate(1000);
        EXPECT_EQ(g, kBase + i * 1016u);
        EXPECT_EQ(p, kBase + i * 1000u);
        EXPECT_EQ(guarded.held(g)->guardStart(), g + 1000);
        EXPECT_EQ(guarded.held(g)->end(), g + 1016);
    }
    // Both run out at the same allocation.
    EXPECT_EQ(guarded.allocate(8), 0u);
    EXPECT_EQ(plain.allocate(8), 0u);
    EXPECT_EQ(guarded.bytesHeld(), plain.bytesHeld());
}

TEST(HeapGuard, FindsWritesPastTheAskedSizeAtTheirExtent) {
    GuestMemory memory;
    FirmwareHeap heap(kBase, 1 << 20, 1 << 20, {}, 16);
    HeapGuard guard(memory, heap);
    const uint32_t a = heap.allocate(21), b = heap.allocate(24);
    guard.lay(a);
    guard.lay(b);
    memory.fill(a, 'x', 21); // all of a, and no more
    EXPECT_FALSE(guard.check(a));
    EXPECT_TRUE(guard.checkAll().empty());

    memory.write8(a + 21, 'y'); // one past the asked size, within the rounding
    const auto one = guard.check(a);
    ASSERT_TRUE(one);
    // first and bytes count from the asked size, so the byte at 21 is offset 0 and one byte long.
    EXPECT_EQ(one->first, 0u);
    EXPECT_EQ(one->bytes(), 1u);

    memory.fill(b + 24 + 4, 'z', 12); // the guard's last 12 of 16 bytes
    const auto far = guard.check(b);
    ASSERT_TRUE(far);
    // The damage lies 4 past the asked 24, and bytes runs to the last damaged byte: 4 + 12 = 16.
    EXPECT_EQ(far->first, 4u);
    EXPECT_EQ(far->bytes(), 16u);
    EXPECT_EQ(guard.checkAll().size(), 2u);

    // A write the firmware would make: the guard it reaches, from the block's end.
    EXPECT_FALSE(guard.reached(b, 24));
    // A 16-byte write from b + 16 spans up to b + 32, and the 8 bytes from b + 24 on lie past b's
    // asked size.
    const auto reached = guard.reached(b + 16, 16);
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->block.start, b);
    EXPECT_EQ(reached->bytes(), 8u);
    EXPECT_FALSE(guard.reached(kBase + 0x8000, 64)) << "no block there";
}

// Without a guard size no guard is laid, so even 64 bytes written over a 20-byte block go
// unreported.
TEST(HeapGuard, NoGuardsNothingFound) {
    GuestMemory memory;
    FirmwareHeap heap(kBase, 1 << 20, 1 << 20);
    HeapGuard guard(memory, heap);
    const uint32_t a = heap.allocate(20);
    guard.lay(a);
    memory.fill(a, 'x', 64);
    EXPECT_FALSE(guard.check(a));
    EXPECT_FALSE(guard.reached(a, 64));
}
