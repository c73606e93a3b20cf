/*
 * Exercises the runtime's tracked heap against the fake firmware heap. Each _malloc asks the
 * firmware for two blocks, the caller's block and a list node. The tests read the fake's event log
 * to check the order in which _memsys_cleanup gives them back: newest first, each block before its
 * node. They also check what realloc, calloc and free record, copy and zero. failMallocAt forces
 * firmware mallocs to fail, to show that a half-built entry leaves nothing held.
 */
#include "fixture.h"

#include <cstring>

// Declared with C linkage so the test can call the wrapped name directly and see that it lands in
// the same tracked heap as _malloc.
extern "C" void* __wrap_malloc(size_t numbytes);

namespace {

using HeapTest = RuntimeTest;
using fake::HeapEvent;

// The blocks the firmware was asked to free, from the given event on.
std::vector<void*> freedSince(const fake::Firmware& fw, size_t first) {
    // Callers pass the event count taken just before a cleanup, so only that cleanup's frees are
    // collected. There each node falls right after its block, so the tests look only at even
    // indexes for the caller's blocks.
    std::vector<void*> blocks;
    for (size_t i = first; i < fw.heap.size(); ++i)
        if (fw.heap[i].kind == HeapEvent::Free)
            blocks.push_back(fw.heap[i].block);
    return blocks;
}

TEST_F(HeapTest, MallocThenFreeLeavesNothingRecorded) {
    void* block = _malloc(24);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(fw().held.size(), 2u); // the block and its node
    _free(block);
    EXPECT_TRUE(fw().held.empty());
    size_t before = fw().heap.size();
    _memsys_cleanup();
    EXPECT_EQ(fw().heap.size(), before);
}

TEST_F(HeapTest, CleanupReleasesNewestFirstBlockBeforeNode) {
    void* a = _malloc(1);
    void* b = _malloc(2);
    void* c = _malloc(3);
    _free(b);
    size_t mark = fw().heap.size();
    _memsys_cleanup();
    auto freed = freedSince(fw(), mark);
    // Two live entries, c and a, each give back block then node: 4 frees, since b is already gone.
    ASSERT_EQ(freed.size(), 4u);
    EXPECT_EQ(freed[0], c);
    EXPECT_EQ(freed[2], a);
    EXPECT_TRUE(fw().held.empty());
    // The list is empty afterwards: a second cleanup gives back nothing.
    mark = fw().heap.size();
    _malloc_reclaim();
    EXPECT_EQ(fw().heap.size(), mark);
}

TEST_F(HeapTest, ReallocKeepsTheNodesPlaceInTheList) {
    void* a = _malloc(16);
    void* b = _malloc(16);
    void* c = _malloc(16);
    // The old 16-byte block is freed here, before the mark. The node keeps a's slot, so the grown
    // block is given back last, after c and b.
    void* grown = _realloc(a, 64);
    ASSERT_NE(grown, nullptr);
    size_t mark = fw().heap.size();
    _memsys_cleanup();
    auto freed = freedSince(fw(), mark);
    ASSERT_EQ(freed.size(), 6u);
    EXPECT_EQ(freed[0], c);
    EXPECT_EQ(freed[2], b);
    EXPECT_EQ(freed[4], grown);
}

TEST_F(HeapTest, ReallocCopiesTheSmallerSize) {
    struct Case {
        size_t from, to;
    };
    for (Case c : {Case{16, 64}, Case{64, 16}}) {
        auto* block = static_cast<uint8_t*>(_malloc(c.from));
        for (size_t i = 0; i < c.from; ++i)
            block[i] = static_cast<uint8_t>(i + 1);
        auto* moved = static_cast<uint8_t*>(_realloc(block, c.to));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(fw().held.at(moved), c.to);
        // Only the first 16 bytes must match: the smaller of the two sizes in both cases.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(moved[i], i + 1) << c.from << " to " << c.to;
        if (c.to > c.from) {
            EXPECT_EQ(moved[c.from], 0xAA) << "bytes past the old size are not copied";
        }
        _free(moved);
    }
    EXPECT_TRUE(fw().held.empty());
}

TEST_F(HeapTest, ReallocEdgeCases) {
    void* fresh = _realloc(nullptr, 12);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fw().held.at(fresh), 12u);

    // A size of 0 gives the block and its node back and answers null.
    EXPECT_EQ(_realloc(fresh, 0), nullptr);
    EXPECT_TRUE(fw().held.empty());

    int stranger = 0;
    int calls = fw().mallocCalls;
    EXPECT_EQ(_realloc(&stranger, 8), nullptr);
    EXPECT_EQ(fw().mallocCalls, calls) << "an unknown block is not touched";
}

TEST_F(HeapTest, FailedReallocKeepsTheOldBlockRecorded) {
    auto* block = static_cast<char*>(_malloc(8));
    std::strcpy(block, "kept");
    fw().failMallocAt = 1;
    EXPECT_EQ(_realloc(block, 100), nullptr);
    EXPECT_STREQ(block, "kept");
    size_t mark = fw().heap.size();
    _memsys_cleanup();
    EXPECT_EQ(freedSince(fw(), mark).front(), block);
}

TEST_F(HeapTest, CallocZeroesAndRecordsTheProduct) {
    auto* block = static_cast<uint8_t*>(_calloc(4, 8));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(fw().held.at(block), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(block[i], 0);
}

TEST_F(HeapTest, CallocOverflowAsksNothing) {
    // Each product exceeds 0xFFFFFFFF, for example 0x10000 times 0x10000 is 0x100000000, so the
    // runtime refuses before calling the firmware.
    for (auto [num, size] :
         {std::pair<size_t, size_t>{0x10000, 0x10000}, {0xFFFFFFFF, 2}, {3, 0x80000000}}) {
        EXPECT_EQ(_calloc(num, size), nullptr) << num << " x " << size;
    }
    EXPECT_EQ(fw().mallocCalls, 0);
}

TEST_F(HeapTest, NodeFailureGivesTheBlockBack) {
    fw().failMallocAt = 2; // the block succeeds, its node does not
    EXPECT_EQ(_malloc(40), nullptr);
    EXPECT_TRUE(fw().held.empty());
    fw().failMallocAt = 2;
    EXPECT_EQ(_calloc(2, 20), nullptr);
    EXPECT_TRUE(fw().held.empty());
}

TEST_F(HeapTest, BlockFailureGivesNull) {
    fw().failMallocAt = 1;
    EXPECT_EQ(_malloc(40), nullptr);
    // The node is asked for only after the block succeeds, so one call is made.
    EXPECT_EQ(fw().mallocCalls, 1);
}

TEST_F(HeapTest, FreeOfNullDoesNothing) {
    _free(nullptr);
    EXPECT_TRUE(fw().heap.empty());
}

TEST_F(HeapTest, FreeGivesTheBlockBackInsideTheListStep) {
    void* block = _malloc(8);
    _free(block);
    // Checks the fake's record of whether a critical section was open when the firmware free was
    // called.
    for (const HeapEvent& e : fw().heap)
        if (e.kind == HeapEvent::Free && e.block == block) {
            EXPECT_TRUE(e.inCritical) << "another task could be handed the block while listed";
        }
}

TEST_F(HeapTest, WrappedNamesReachTheTrackedHeap) {
    void* block = __wrap_malloc(8);
    EXPECT_EQ(fw().held.size(), 2u);
    _free(block);
}

} // namespace
