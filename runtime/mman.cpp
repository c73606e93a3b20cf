// The module's memory mappings (see <sys/mman.h> for what they are on this
// console). Each mapping is one block of the tracked heap, page-aligned:
// its pages, then its record, then one bit a page that says whether it is
// still mapped, since munmap may take any run of pages. The block goes back
// when its last page is unmapped; a mapping the module never unmaps is
// freed at its end and listed as a leak, as a block never freed is.
#include "lock.h"
#include "mman_internal.h"
#include "runtime/heap.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Mapping {
    Mapping* next;
    uint8_t* base;
    uint32_t pages;
    uint32_t pagesMapped;
    bool anonymous;

    uint8_t* bits() { return reinterpret_cast<uint8_t*>(this + 1); }
    bool holds(uintptr_t page) const {
        const uintptr_t start = reinterpret_cast<uintptr_t>(base);
        return page >= start && page - start < uintptr_t{pages} * kMapPage;
    }
    uint32_t indexOf(uintptr_t page) const {
        return static_cast<uint32_t>((page - reinterpret_cast<uintptr_t>(base)) / kMapPage);
    }
    bool mapped(uintptr_t page) {
        const uint32_t i = indexOf(page);
        return (bits()[i / 8] & (1u << (i % 8))) != 0;
    }
};

Mapping* _mappings;

void* failed(int error) {
    errno = error;
    return MAP_FAILED;
}

int fail(int error) {
    errno = error;
    return -1;
}

// The caller holds the lock.
Mapping* mappingOf(uintptr_t page) {
    for (Mapping* m = _mappings; m != nullptr; m = m->next)
        if (m->holds(page))
            return m;
    return nullptr;
}

// [start, end) in whole pages: false for a start that is no page's, a length
// of 0 or a range that wraps.
bool pageRange(const void* addr, size_t length, uintptr_t& start, uintptr_t& end) {
    start = reinterpret_cast<uintptr_t>(addr);
    if (start % kMapPage != 0 || length == 0 || length > UINTPTR_MAX - start - (kMapPage - 1))
        return false;
    end = start + ((length + kMapPage - 1) & ~(kMapPage - 1));
    return true;
}

Mapping* make(size_t length, bool anonymous) {
    if (length > UINT32_MAX - kMapPage)
        return nullptr;
    const uint32_t pages = static_cast<uint32_t>((length + kMapPage - 1) / kMapPage);
    const size_t bitBytes = (pages + 7) / 8;
    const size_t bytes = size_t{pages} * kMapPage;
    if (bytes > UINT32_MAX - sizeof(Mapping) - bitBytes)
        return nullptr;
    auto* base = static_cast<uint8_t*>(_aligned_malloc(kMapPage, bytes + sizeof(Mapping) + bitBytes));
    if (base == nullptr)
        return nullptr;
    memset(base, 0, bytes);
    auto* m = reinterpret_cast<Mapping*>(base + bytes);
    m->next = nullptr;
    m->base = base;
    m->pages = pages;
    m->pagesMapped = pages;
    m->anonymous = anonymous;
    memset(m->bits(), 0xFF, bitBytes);
    return m;
}

// The file's bytes from `offset` on, as far as it goes; its descriptor's
// position is left where it was.
int readIn(int fd, off_t offset, uint8_t* out, size_t length) {
    const off_t was = lseek(fd, 0, SEEK_CUR);
    if (was < 0)
        return ENODEV; // no file that has positions: nothing to map
    if (lseek(fd, offset, SEEK_SET) < 0)
        return ENXIO;
    int error = 0;
    while (length > 0) {
        const ssize_t n = read(fd, out, length);
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break; // past the end the pages stay zero
        out += n;
        length -= static_cast<size_t>(n);
    }
    lseek(fd, was, SEEK_SET);
    return error;
}

} // namespace

extern "C" {

void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
    (void)addr; // a hint only, which a heap block cannot follow
    const int sharing = flags & (MAP_SHARED | MAP_PRIVATE);
    if (length == 0 || (sharing != MAP_SHARED && sharing != MAP_PRIVATE) || offset < 0 ||
        offset % static_cast<off_t>(kMapPage) != 0)
        return failed(EINVAL);
    if ((flags & MAP_FIXED) != 0)
        return failed(ENOTSUP);
    const bool anonymous = (flags & MAP_ANONYMOUS) != 0;
    if (!anonymous) {
        const int status = fcntl(fd, F_GETFL);
        if (status == -1)
            return failed(EBADF);
        const int access = status & O_ACCMODE;
        if (access == O_WRONLY)
            return failed(EACCES);
        if (sharing == MAP_SHARED && (prot & PROT_WRITE) != 0)
            return failed(access == O_RDWR ? ENOTSUP : EACCES);
    }
    Mapping* m = make(length, anonymous);
    if (m == nullptr)
        return failed(ENOMEM);
    if (!anonymous) {
        const int error = readIn(fd, offset, m->base, length);
        if (error != 0) {
            _aligned_free(m->base);
            return failed(error);
        }
    }
    runtime::CriticalSection lock;
    m->next = _mappings;
    _mappings = m;
    return m->base;
}

// Pages of the range that are not mapped are no error, as on any system.
int munmap(void* addr, size_t length) {
    uintptr_t start, end;
    if (!pageRange(addr, length, start, end))
        return fail(EINVAL);
    Mapping* released = nullptr;
    {
        runtime::CriticalSection lock;
        for (uintptr_t page = start; page < end; page += kMapPage) {
            Mapping* m = mappingOf(page);
            if (m == nullptr || !m->mapped(page))
                continue;
            const uint32_t i = m->indexOf(page);
            m->bits()[i / 8] &= static_cast<uint8_t>(~(1u << (i % 8)));
            if (--m->pagesMapped > 0)
                continue;
            for (Mapping** link = &_mappings; *link != nullptr; link = &(*link)->next) {
                if (*link == m) {
                    *link = m->next;
                    break;
                }
            }
            m->next = released;
            released = m;
        }
    }
    while (released != nullptr) {
        Mapping* next = released->next;
        _aligned_free(released->base);
        released = next;
    }
    return 0;
}

// Private and anonymous mappings have nothing to write back, and shared
// writable ones of files are never made.
int msync(void* addr, size_t length, int flags) {
    const int kinds = flags & (MS_ASYNC | MS_SYNC);
    if ((flags & ~(MS_ASYNC | MS_SYNC | MS_INVALIDATE)) != 0 || kinds == (MS_ASYNC | MS_SYNC))
        return fail(EINVAL);
    const int error = _mman_check(addr, length);
    return error == 0 ? 0 : fail(error);
}

int _mman_check(const void* addr, size_t length) {
    uintptr_t start, end;
    if (!pageRange(addr, length, start, end))
        return reinterpret_cast<uintptr_t>(addr) % kMapPage != 0 || length != 0 ? EINVAL : 0;
    runtime::CriticalSection lock;
    for (uintptr_t page = start; page < end; page += kMapPage) {
        Mapping* m = mappingOf(page);
        if (m == nullptr || !m->mapped(page))
            return ENOMEM;
    }
    return 0;
}

int _mman_discard(void* addr, size_t length) {
    const int error = _mman_check(addr, length);
    if (error != 0)
        return error;
    uintptr_t start, end;
    if (!pageRange(addr, length, start, end))
        return 0;
    {
        runtime::CriticalSection lock;
        for (uintptr_t page = start; page < end; page += kMapPage)
            if (!mappingOf(page)->anonymous)
                return EINVAL;
    }
    memset(addr, 0, end - start);
    return 0;
}

} // extern "C"
