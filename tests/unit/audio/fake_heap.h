// The tracked heap's stand-in for host tests: _malloc and _free over the
// host heap, with a count of what is held and a way to refuse a block.
#pragma once

#include <cstddef>
#include <map>

namespace audio_test {

class FakeHeap {
  public:
    FakeHeap() { current = this; }
    ~FakeHeap() { current = nullptr; }
    FakeHeap(const FakeHeap&) = delete;
    FakeHeap& operator=(const FakeHeap&) = delete;

    // The n-th allocation from now (1: the next one) gets no block.
    void failAllocation(int n) { failIn_ = n; }
    void* allocate(size_t size);
    void release(void* ptr);

    size_t held() const { return blocks_.size(); }
    // The one block held, or null when there is not exactly one.
    unsigned char* onlyBlock() const;
    size_t sizeOf(const void* ptr) const;

    static FakeHeap* current;

  private:
    int failIn_ = 0;
    std::map<const void*, size_t> blocks_;
};

} // namespace audio_test
