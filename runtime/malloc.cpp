// The tracked heap. Every block comes from the firmware's malloc and is
// recorded in a list, newest first, so that _memsys_cleanup can give back
// whatever the program still holds when it ends.
#include "lock.h"
#include "runtime/heap.h"

#include <string.h>

extern "C" {
// The firmware's allocator, reached through its import slots (see --wrap).
void* __real_malloc(size_t numbytes);
void __real_free(void* region);
}

namespace {

_malloc_list_node* _malloc_list_root;

// Unlinks and returns the node of region; null when the list does not hold it.
// The caller holds the lock.
_malloc_list_node* unlinkNode(void* region) {
    for (_malloc_list_node** link = &_malloc_list_root; *link != nullptr; link = &(*link)->next) {
        _malloc_list_node* node = *link;
        if (node->region == region) {
            *link = node->next;
            return node;
        }
    }
    return nullptr;
}

_malloc_list_node* findNode(void* region) {
    for (_malloc_list_node* node = _malloc_list_root; node != nullptr; node = node->next)
        if (node->region == region)
            return node;
    return nullptr;
}

// Gives back every detached node and its block, newest first.
void releaseAll(_malloc_list_node* node) {
    while (node != nullptr) {
        _malloc_list_node* next = node->next;
        __real_free(node->region);
        __real_free(node);
        node = next;
    }
}

} // namespace

extern "C" {

void* _malloc_list_add(void* region, uint32_t size) {
    auto* node = static_cast<_malloc_list_node*>(__real_malloc(sizeof(_malloc_list_node)));
    if (node == nullptr) {
        __real_free(region);
        return nullptr;
    }
    node->size = size;
    node->region = region;
    runtime::CriticalSection lock;
    node->next = _malloc_list_root;
    _malloc_list_root = node;
    return region;
}

void* _malloc(size_t numbytes) {
    void* region = __real_malloc(numbytes);
    if (region == nullptr)
        return nullptr;
    return _malloc_list_add(region, static_cast<uint32_t>(numbytes));
}

void* _calloc(size_t num, size_t size) {
    if (num > UINT32_MAX || size > UINT32_MAX)
        return nullptr;
    uint64_t total = static_cast<uint64_t>(num) * size;
    if (total > UINT32_MAX)
        return nullptr;
    void* region = _malloc(static_cast<size_t>(total));
    if (region != nullptr)
        memset(region, 0, static_cast<size_t>(total));
    return region;
}

void* _realloc(void* region, size_t numbytes) {
    if (region == nullptr)
        return _malloc(numbytes);
    if (numbytes == 0) {
        _free(region);
        return nullptr;
    }
    runtime::CriticalSection lock;
    _malloc_list_node* node = findNode(region);
    if (node == nullptr)
        return nullptr;
    void* grown = __real_malloc(numbytes);
    if (grown == nullptr)
        return nullptr;
    memcpy(grown, region, node->size < numbytes ? node->size : numbytes);
    __real_free(region);
    node->size = static_cast<uint32_t>(numbytes);
    node->region = grown;
    return grown;
}

void _free(void* region) {
    if (region == nullptr)
        return;
    _malloc_list_node* node;
    {
        // The block goes back and its node leaves the list in one step, so no
        // other task can be handed the same address while it is still listed.
        runtime::CriticalSection lock;
        __real_free(region);
        node = unlinkNode(region);
    }
    if (node != nullptr)
        __real_free(node);
}

// What the program asked for when the block was made, or last resized; 0
// for an address the heap never handed out.
size_t _malloc_block_size(void* region) {
    runtime::CriticalSection lock;
    const _malloc_list_node* node = findNode(region);
    return node != nullptr ? node->size : 0;
}

int _memsys_init(void) {
    return 1;
}

void _memsys_cleanup(void) {
    _malloc_list_node* detached;
    {
        runtime::CriticalSection lock;
        detached = _malloc_list_root;
        _malloc_list_root = nullptr;
    }
    releaseAll(detached);
}

void _malloc_reclaim(void) {
    _memsys_cleanup();
}

// Every call of malloc and kin in the module is linked here (--wrap).
void* __wrap_malloc(size_t numbytes) {
    return _malloc(numbytes);
}
void* __wrap_calloc(size_t num, size_t size) {
    return _calloc(num, size);
}
// Weak: a module that asks for aligned blocks links memalign.cpp's, which
// know them too.
__attribute__((weak)) void* __wrap_realloc(void* region, size_t numbytes) {
    return _realloc(region, numbytes);
}
__attribute__((weak)) void __wrap_free(void* region) {
    _free(region);
}

} // extern "C"
