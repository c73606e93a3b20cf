// malloc_usable_size over the tracked heap: a block holds what was asked for
// (the firmware's rounding is its own). picolibc's reads headers of its own
// allocator, which the module's blocks do not have.
#include "runtime/heap.h"

#include <malloc.h>

extern "C" {

// Aligned blocks exist only in modules that link memalign.cpp.
__attribute__((weak)) size_t _aligned_size_of(void* region);

size_t malloc_usable_size(void* region) {
    if (region == nullptr)
        return 0;
    if (_aligned_size_of != nullptr) {
        const size_t aligned = _aligned_size_of(region);
        if (aligned != 0)
            return aligned;
    }
    return _malloc_block_size(region);
}

} // extern "C"
