#include "vandro/sim/guest_memory.h"

#include "vandro/sim/guest_layout.h"

#include <cstdio>
#include <cstring>
#include <sys/mman.h>

namespace vandro::sim {

namespace {

std::string describe(uint32_t address, uint64_t size) {
    char text[96];
    std::snprintf(text, sizeof text, "access of %llu bytes at 0x%08x outside guest RAM",
                  static_cast<unsigned long long>(size), address);
    return text;
}

} // namespace

GuestAccessError::GuestAccessError(uint32_t address, uint64_t size)
    : std::runtime_error(describe(address, size)), address_(address), size_(size) {}

GuestMemory::GuestMemory()
    : base_(layout::kRamBase), size_(layout::kRamSize), pageTable_(std::make_unique<PageTable>()) {
    // One spare page past the end catches accesses that straddle it without
    // touching host memory the guest does not own.
    mappedBytes_ = size_t{size_} + (size_t{1} << kPageBits);
    void* block = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        throw std::runtime_error("cannot reserve guest RAM");
    block_ = static_cast<uint8_t*>(block);
    pageTable_->fill(nullptr);
    const uint32_t pages = size_ >> kPageBits;
    for (uint32_t page = 0; page < pages; ++page)
        (*pageTable_)[(base_ >> kPageBits) + page] = block_ + (size_t{page} << kPageBits);
    codePages_.assign(pages, false);
    watchedPages_.assign(pages, false);
}

GuestMemory::~GuestMemory() {
    if (block_)
        munmap(block_, mappedBytes_);
}

bool GuestMemory::contains(uint32_t address, uint64_t size) const {
    return address >= base_ && address - base_ <= size_ && size <= size_ - (address - base_);
}

uint8_t* GuestMemory::at(uint32_t address, uint64_t size) {
    if (!contains(address, size))
        throw GuestAccessError(address, size);
    return block_ + (address - base_);
}

const uint8_t* GuestMemory::at(uint32_t address, uint64_t size) const {
    if (!contains(address, size))
        throw GuestAccessError(address, size);
    return block_ + (address - base_);
}

uint8_t GuestMemory::read8(uint32_t address) const {
    return *at(address, 1);
}

uint16_t GuestMemory::read16(uint32_t address) const {
    uint16_t value;
    std::memcpy(&value, at(address, 2), 2);
    return value;
}

uint32_t GuestMemory::read32(uint32_t address) const {
    uint32_t value;
    std::memcpy(&value, at(address, 4), 4);
    return value;
}

void GuestMemory::write8(uint32_t address, uint8_t value) {
    write(address, &value, 1);
}
void GuestMemory::write16(uint32_t address, uint16_t value) {
    write(address, &value, 2);
}
void GuestMemory::write32(uint32_t address, uint32_t value) {
    write(address, &value, 4);
}

void GuestMemory::read(uint32_t address, void* out, size_t size) const {
    std::memcpy(out, at(address, size), size);
}

void GuestMemory::write(uint32_t address, const void* data, size_t size) {
    std::memcpy(at(address, size), data, size);
    wrote(address, size);
}

void GuestMemory::fill(uint32_t address, uint8_t value, size_t size) {
    std::memset(at(address, size), value, size);
    wrote(address, size);
}

std::string GuestMemory::readText(uint32_t address, size_t limit) const {
    std::string text;
    for (uint32_t i = 0;; ++i) {
        if (i >= limit)
            throw GuestAccessError(address, limit);
        const char c = static_cast<char>(read8(address + i));
        if (c == '\0')
            return text;
        text.push_back(c);
    }
}

std::u16string GuestMemory::readText16(uint32_t address, size_t limit) const {
    std::u16string text;
    for (uint32_t i = 0;; ++i) {
        if (i >= limit)
            throw GuestAccessError(address, limit * 2);
        const char16_t c = static_cast<char16_t>(read16(address + 2 * i));
        if (c == 0)
            return text;
        text.push_back(c);
    }
}

void GuestMemory::unmapForCpu(uint32_t address, uint32_t size) {
    for (uint32_t page = address >> kPageBits; page < (address + size) >> kPageBits; ++page)
        (*pageTable_)[page] = nullptr;
}

void GuestMemory::watchPage(uint32_t address, bool on) {
    if (!contains(address, 1))
        return;
    const uint32_t page = (address - base_) >> kPageBits;
    watchedPages_[page] = on;
    (*pageTable_)[address >> kPageBits] = on ? nullptr : block_ + (size_t{page} << kPageBits);
}

bool GuestMemory::watched(uint32_t address, uint64_t size) const {
    if (!contains(address, size) || size == 0)
        return false;
    const uint32_t first = (address - base_) >> kPageBits;
    const uint32_t last = static_cast<uint32_t>((address - base_ + size - 1) >> kPageBits);
    for (uint32_t page = first; page <= last; ++page)
        if (!watchedPages_[page] && !(*pageTable_)[(base_ >> kPageBits) + page])
            return false; // a guard page among them
    return watchedPages_[first] || watchedPages_[last];
}

void GuestMemory::noteCodeFetch(uint32_t address) {
    if (contains(address, 4))
        codePages_[(address - base_) >> kPageBits] = true;
}

void GuestMemory::wrote(uint32_t address, uint64_t size) {
    if (!observer_ || size == 0)
        return;
    const uint32_t first = (address - base_) >> kPageBits;
    const uint32_t last = static_cast<uint32_t>((address - base_ + size - 1) >> kPageBits);
    for (uint32_t page = first; page <= last; ++page) {
        if (codePages_[page]) {
            observer_(address, static_cast<uint32_t>(size));
            return;
        }
    }
}

} // namespace vandro::sim
