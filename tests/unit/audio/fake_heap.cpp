/*
 * Tracks each block handed out through _malloc in blocks_, keyed by address with its requested
 * size; FakeHeap::current routes the C functions to the live instance.
 */
#include "fake_heap.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace audio_test {

FakeHeap* FakeHeap::current = nullptr;

void* FakeHeap::allocate(size_t size) {
    // A countdown: failAllocation(2) lets the next call through and refuses the one after; at 0
    // nothing is refused.
    if (failIn_ > 0 && --failIn_ == 0) {
        return nullptr;
    }
    // A zero-size request still gets a real block so it can be tracked, though its recorded size
    // is 0.
    void* ptr = std::malloc(size == 0 ? 1 : size);
    blocks_[ptr] = size;
    return ptr;
}

void FakeHeap::release(void* ptr) {
    if (ptr == nullptr) {
        return;
    }
    auto it = blocks_.find(ptr);
    ASSERT_NE(it, blocks_.end()) << "freeing a block the heap never gave";
    blocks_.erase(it);
    std::free(ptr);
}

unsigned char* FakeHeap::onlyBlock() const {
    if (blocks_.size() != 1) {
        return nullptr;
    }
    return static_cast<unsigned char*>(const_cast<void*>(blocks_.begin()->first));
}

size_t FakeHeap::sizeOf(const void* ptr) const {
    auto it = blocks_.find(ptr);
    return it == blocks_.end() ? 0 : it->second;
}

} // namespace audio_test

using audio_test::FakeHeap;

extern "C" void* _malloc(size_t size) {
    return FakeHeap::current->allocate(size);
}

extern "C" void _free(void* ptr) {
    FakeHeap::current->release(ptr);
}
