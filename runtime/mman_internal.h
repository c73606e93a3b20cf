// What the mapping table (mman.cpp) tells the calls that only advise
// (mman_advice.cpp).
#ifndef RUNTIME_MMAN_INTERNAL_H
#define RUNTIME_MMAN_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

constexpr uintptr_t kMapPage = 4096;

extern "C" {

// 0 when every page of the range is mapped; else ENOMEM (or EINVAL for an
// address that is no page's start or a range that wraps).
int _mman_check(const void* addr, size_t length);
// Gives the range's pages back as fresh zeroed ones, as MADV_DONTNEED does
// with private anonymous memory: 0, or EINVAL when a page is a file's
// copy, which could not be read in again.
int _mman_discard(void* addr, size_t length);

} // extern "C"

#endif
