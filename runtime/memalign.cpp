// Aligned blocks from the tracked heap: memalign, posix_memalign,
// aligned_alloc, valloc, pvalloc (and through memalign C++17's aligned new).
// The firmware's blocks are 8-aligned; a stricter alignment takes a block
// that much larger, tracked as any other, and hands out the aligned address
// inside it. A small header just below that address keeps the block's
// start and the size asked for, and links the aligned blocks handed out, so
// that free and realloc tell them from the others. Over-alignment is the
// exception: the list stays short, and modules that never ask for it link
// none of this (free and realloc here replace the heap's own, weak ones).
#include "lock.h"
#include "runtime/heap.h"

#include <errno.h>
#include <malloc.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr size_t kNatural = 8; // what every firmware block already has
constexpr size_t kPage = 4096;

struct AlignedHeader {
    AlignedHeader* next;
    void* block;   // what the tracked heap handed out
    size_t size;   // what the program asked for
    uint32_t reserved;
};

AlignedHeader* _aligned_blocks;

bool powerOfTwo(size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

AlignedHeader* headerOf(void* region) {
    return reinterpret_cast<AlignedHeader*>(region) - 1;
}

// Unlinks and returns the header of an aligned region; null for any other.
AlignedHeader* take(void* region) {
    runtime::CriticalSection lock;
    for (AlignedHeader** link = &_aligned_blocks; *link != nullptr; link = &(*link)->next) {
        if (*link == headerOf(region)) {
            AlignedHeader* header = *link;
            *link = header->next;
            return header;
        }
    }
    return nullptr;
}

} // namespace

extern "C" {

void* _aligned_malloc(size_t alignment, size_t size) {
    if (alignment <= kNatural)
        return _malloc(size);
    const size_t extra = alignment + sizeof(AlignedHeader);
    if (size > UINT32_MAX - extra)
        return nullptr;
    void* block = _malloc(size + extra);
    if (block == nullptr)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) + sizeof(AlignedHeader);
    void* region = reinterpret_cast<void*>((start + alignment - 1) & ~(alignment - 1));
    AlignedHeader* header = headerOf(region);
    header->block = block;
    header->size = size;
    header->reserved = 0;
    runtime::CriticalSection lock;
    header->next = _aligned_blocks;
    _aligned_blocks = header;
    return region;
}

void* memalign(size_t alignment, size_t size) {
    if (!powerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    void* region = _aligned_malloc(alignment, size);
    if (region == nullptr)
        errno = ENOMEM;
    return region;
}

// C11 asks for a size that is a multiple of the alignment; glibc and
// picolibc take any size, and so do programs written for them.
void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (!powerOfTwo(alignment) || alignment % sizeof(void*) != 0)
        return EINVAL;
    void* region = _aligned_malloc(alignment, size);
    if (region == nullptr)
        return ENOMEM;
    *out = region;
    return 0;
}

void* valloc(size_t size) {
    return memalign(kPage, size);
}

void* pvalloc(size_t size) {
    if (size > SIZE_MAX - (kPage - 1)) {
        errno = ENOMEM;
        return nullptr;
    }
    return memalign(kPage, (size + kPage - 1) & ~(kPage - 1));
}

// These take the place of the heap's own (weak) ones in modules that align.
void* __wrap_realloc(void* region, size_t numbytes) {
    AlignedHeader* header = region != nullptr ? take(region) : nullptr;
    if (header == nullptr)
        return _realloc(region, numbytes);
    if (numbytes == 0) {
        _free(header->block);
        return nullptr;
    }
    // The new block needs no alignment beyond malloc's, as realloc promises.
    void* grown = _malloc(numbytes);
    if (grown == nullptr) {
        runtime::CriticalSection lock;
        header->next = _aligned_blocks;
        _aligned_blocks = header;
        return nullptr;
    }
    memcpy(grown, region, header->size < numbytes ? header->size : numbytes);
    _free(header->block);
    return grown;
}

size_t _aligned_size_of(void* region) {
    runtime::CriticalSection lock;
    for (AlignedHeader* h = _aligned_blocks; h != nullptr; h = h->next)
        if (h == headerOf(region))
            return h->size;
    return 0;
}

void _aligned_free(void* region) {
    if (region == nullptr)
        return;
    AlignedHeader* header = take(region);
    _free(header != nullptr ? header->block : region);
}

void __wrap_free(void* region) {
    _aligned_free(region);
}

} // extern "C"
