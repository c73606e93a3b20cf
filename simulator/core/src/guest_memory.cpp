#include "vandro/sim/guest_memory.h"

#include "vandro/sim/guest_layout.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vandro::sim {

namespace {

std::string describe(uint32_t address, uint64_t size) {
    char text[96];
    std::snprintf(text, sizeof text, "access of %llu bytes at 0x%08x outside guest RAM",
                  static_cast<unsigned long long>(size), address);
    return text;
}

} // namespace

void GuestMemory::PageTableUnmap::operator()(PageTable* table) const {
    munmap(table, sizeof(PageTable));
}

// 8 MB of entries, all null but RAM's: fresh anonymous pages start out null
// at no cost, where zeroing them would cost every machine a few milliseconds.
std::unique_ptr<GuestMemory::PageTable, GuestMemory::PageTableUnmap> GuestMemory::newPageTable() {
    void* table = mmap(nullptr, sizeof(PageTable), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (table == MAP_FAILED)
        throw std::runtime_error("cannot make the page table");
    return std::unique_ptr<PageTable, PageTableUnmap>(static_cast<PageTable*>(table));
}

GuestAccessError::GuestAccessError(uint32_t address, uint64_t size)
    : std::runtime_error(describe(address, size)), address_(address), size_(size) {}

GuestMemory::GuestMemory(bool wholeAddressSpace)
    : base_(layout::kRamBase), size_(layout::kRamSize), pageTable_(newPageTable()) {
    if (wholeAddressSpace)
        reserveAddressSpace();
    mapRam();
    const uint32_t pages = size_ >> kPageBits;
    for (uint32_t page = 0; page < pages; ++page)
        (*pageTable_)[(base_ >> kPageBits) + page] = block_ + (size_t{page} << kPageBits);
    codePages_.assign(pages, false);
    watchedPages_.assign(pages, false);
    fetchedCode_.resize(pages);
}

// The guest's whole 4 GiB address space, inaccessible but for guest RAM, lets
// the CPU reach RAM at a fixed offset without a page table lookup; any other
// address faults on the host and the CPU falls back to the page table. Where
// the host has no room for it, the page table does all the work.
void GuestMemory::reserveAddressSpace() {
    if (sizeof(void*) < 8)
        return;
    spaceBytes_ = (size_t{1} << 32) + (size_t{1} << kPageBits);
    void* space = mmap(nullptr, spaceBytes_, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (space == MAP_FAILED) {
        spaceBytes_ = 0;
        return;
    }
    space_ = static_cast<uint8_t*>(space);
}

// Within the reserved address space, RAM is a memory file mapped both at its
// fixed offset for the CPU and elsewhere for the firmware, so that the CPU's
// view of a page can be protected (a stack guard, a watched page) while the
// firmware still reaches it. Without the address space, one anonymous block
// with a spare page past the end keeps host memory the guest does not own out
// of reach of an access that runs over it.
void GuestMemory::mapRam() {
    if (space_) {
        ramFile_ = memfd_create("vandro-guest-ram", MFD_CLOEXEC);
        void* block = MAP_FAILED;
        if (ramFile_ >= 0 && ftruncate(ramFile_, size_) == 0 &&
            mmap(space_ + base_, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, ramFile_,
                 0) != MAP_FAILED)
            block = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, ramFile_, 0);
        if (block != MAP_FAILED) {
            block_ = static_cast<uint8_t*>(block);
            mappedBytes_ = size_;
            return;
        }
        // No memory file: the page table does all the work.
        if (ramFile_ >= 0)
            close(ramFile_);
        ramFile_ = -1;
        munmap(space_, spaceBytes_);
        space_ = nullptr;
    }
    mappedBytes_ = size_t{size_} + (size_t{1} << kPageBits);
    void* block = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        throw std::runtime_error("cannot reserve guest RAM");
    block_ = static_cast<uint8_t*>(block);
}

void GuestMemory::protectForCpu(uint32_t address, size_t size, int access) {
    if (space_ && mprotect(space_ + address, size, access) != 0)
        throw std::runtime_error("cannot protect guest pages");
}

GuestMemory::~GuestMemory() {
    if (block_)
        munmap(block_, mappedBytes_);
    if (space_)
        munmap(space_, spaceBytes_);
    if (ramFile_ >= 0)
        close(ramFile_);
}

void GuestMemory::clear() {
    // Fresh pages read as zero; only pages touched again cost.
    const bool dropped =
        ramFile_ >= 0
            ? fallocate(ramFile_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, size_) == 0
            : madvise(block_, mappedBytes_, MADV_DONTNEED) == 0;
    if (!dropped)
        std::memset(block_, 0, mappedBytes_);
    codePages_.assign(codePages_.size(), false);
    for (uint32_t page = 0; page < watchedPages_.size(); ++page)
        if (watchedPages_[page])
            watchPage(base_ + (page << kPageBits), false);
}

std::vector<uint32_t> GuestMemory::takeChangedCode() {
    std::vector<uint32_t> changed;
    for (uint32_t page = 0; page < fetchedCode_.size(); ++page) {
        std::unique_ptr<FetchedCode>& code = fetchedCode_[page];
        if (!code)
            continue;
        const uint8_t* bytes = block_ + (size_t{page} << kPageBits);
        for (unsigned i = 0; i < kWordsPerPage; ++i) {
            if (!code->fetched[i])
                continue;
            uint32_t now;
            std::memcpy(&now, bytes + i * 4, 4);
            if (now != code->words[i]) {
                changed.push_back(base_ + (page << kPageBits) + i * 4);
                code->fetched.reset(i);
            }
        }
        if (code->fetched.any())
            codePages_[page] = true;
        else
            code.reset();
    }
    return changed;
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
    protectForCpu(address, size, PROT_NONE);
}

void GuestMemory::watchPage(uint32_t address, bool on, bool reads) {
    if (!contains(address, 1))
        return;
    const uint32_t page = (address - base_) >> kPageBits;
    watchedPages_[page] = on;
    (*pageTable_)[address >> kPageBits] = on ? nullptr : block_ + (size_t{page} << kPageBits);
    protectForCpu(base_ + (page << kPageBits), size_t{1} << kPageBits,
                  !on ? PROT_READ | PROT_WRITE : reads ? PROT_NONE : PROT_READ);
}

bool GuestMemory::cpuReaches(uint32_t address, uint64_t size) const {
    if (!contains(address, size) || size == 0)
        return false;
    const uint32_t first = (address - base_) >> kPageBits;
    const uint32_t last = static_cast<uint32_t>((address - base_ + size - 1) >> kPageBits);
    for (uint32_t page = first; page <= last; ++page)
        if (!watchedPages_[page] && !(*pageTable_)[(base_ >> kPageBits) + page])
            return false; // a guard page
    return true;
}

bool GuestMemory::watched(uint32_t address, uint64_t size) const {
    if (!cpuReaches(address, size))
        return false; // outside RAM, or a guard page among them
    const uint32_t first = (address - base_) >> kPageBits;
    const uint32_t last = static_cast<uint32_t>((address - base_ + size - 1) >> kPageBits);
    return watchedPages_[first] || watchedPages_[last];
}

void GuestMemory::noteCodeFetch(uint32_t address) {
    if (!contains(address, 4))
        return;
    // A fetch across a word boundary counts as a fetch of both words.
    for (uint32_t word = address & ~3u; word < address + 4; word += 4) {
        if (!contains(word, 4))
            break;
        const uint32_t offset = word - base_;
        const uint32_t page = offset >> kPageBits;
        codePages_[page] = true;
        std::unique_ptr<FetchedCode>& code = fetchedCode_[page];
        if (!code)
            code = std::make_unique<FetchedCode>();
        const unsigned index = (offset & ((1u << kPageBits) - 1)) >> 2;
        code->fetched.set(index);
        std::memcpy(&code->words[index], block_ + offset, 4);
    }
}

void GuestMemory::wrote(uint32_t address, uint64_t size) {
    if (hostObserver_ && size != 0)
        hostObserver_(address, size);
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
