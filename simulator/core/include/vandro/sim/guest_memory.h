#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vandro::sim {

// A guest address that lies outside guest RAM, met by the firmware while it
// serves a call (the CPU reports its own faults itself).
class GuestAccessError : public std::runtime_error {
  public:
    GuestAccessError(uint32_t address, uint64_t size);
    uint32_t address() const { return address_; }
    uint64_t size() const { return size_; }

  private:
    uint32_t address_;
    uint64_t size_;
};

// Guest RAM: one host block mapped into the CPU's page table. Host-side writes
// (the loader, file reads) that land on translated code tell the observer, so
// the translation cache never runs stale code.
class GuestMemory {
  public:
    static constexpr unsigned kPageBits = 12;
    static constexpr size_t kPageCount = size_t{1} << (32 - kPageBits);
    using PageTable = std::array<uint8_t*, kPageCount>;
    using CodeWriteObserver = std::function<void(uint32_t address, uint32_t size)>;
    using HostWriteObserver = std::function<void(uint32_t address, uint64_t size)>;

    // wholeAddressSpace: reserve the guest's 4 GiB around RAM, where the host
    // has room, so the CPU can reach RAM directly (see addressSpace()).
    explicit GuestMemory(bool wholeAddressSpace = true);
    ~GuestMemory();
    GuestMemory(const GuestMemory&) = delete;
    GuestMemory& operator=(const GuestMemory&) = delete;

    uint32_t base() const { return base_; }
    uint32_t size() const { return size_; }
    bool contains(uint32_t address, uint64_t size) const;

    // Host view of [address, address + size); throws GuestAccessError.
    uint8_t* at(uint32_t address, uint64_t size);
    const uint8_t* at(uint32_t address, uint64_t size) const;

    uint8_t read8(uint32_t address) const;
    uint16_t read16(uint32_t address) const;
    uint32_t read32(uint32_t address) const;
    void write8(uint32_t address, uint8_t value);
    void write16(uint32_t address, uint16_t value);
    void write32(uint32_t address, uint32_t value);
    void read(uint32_t address, void* out, size_t size) const;
    void write(uint32_t address, const void* data, size_t size);
    void fill(uint32_t address, uint8_t value, size_t size);

    // Zero-terminated texts; throws when no terminator comes before `limit`
    // units or the end of RAM. The result leaves the terminator out.
    std::string readText(uint32_t address, size_t limit) const;
    std::u16string readText16(uint32_t address, size_t limit) const;

    PageTable* pageTable() { return pageTable_.get(); }
    // Takes whole pages out of the CPU's view, so that its accesses there
    // fault (a stack guard); the firmware still reaches them. In the reserved
    // address space the CPU's view of them is inaccessible on the host too.
    void unmapForCpu(uint32_t address, uint32_t size);
    // A debugger's watched page: the CPU's accesses there take the slow path
    // (in the reserved address space its view of the page is read-only, or
    // inaccessible when reads are watched too, so that a direct access
    // faults and falls back to that path), where the watch filter decides
    // whether the access stops the CPU before its instruction.
    void watchPage(uint32_t address, bool on, bool reads = false);
    bool watched(uint32_t address, uint64_t size) const;
    // Whether the CPU may access these bytes: in RAM and not in a guard.
    bool cpuReaches(uint32_t address, uint64_t size) const;
    // Asked of each CPU access to a watched page: true stops the CPU before
    // the instruction that makes it (the access is not made).
    using WatchFilter = std::function<bool(uint32_t address, uint32_t size, bool write)>;
    void setWatchFilter(WatchFilter filter) { watchFilter_ = std::move(filter); }
    bool watchStops(uint32_t address, uint32_t size, bool write) const {
        return watchFilter_ && watchFilter_(address, size, write);
    }
    // Host address of guest address 0 when the whole guest address space is
    // reserved (only RAM accessible), else null.
    uint8_t* addressSpace() { return space_; }
    // Every byte of RAM back to zero, as at start-up, and no page watched.
    // Writes stop counting as writes to code until takeChangedCode() (the
    // words fetched are kept).
    void clear();

    // The translator reports each code word it reads.
    void noteCodeFetch(uint32_t address);
    // After clear() and a new load: the code words fetched before that now
    // read differently, each forgotten as it is reported. The others still
    // mark their pages as code, so their translations can be kept.
    std::vector<uint32_t> takeChangedCode();
    void setCodeWriteObserver(CodeWriteObserver observer) { observer_ = std::move(observer); }
    // Told of every write made through write() and fill(): the firmware's
    // writes for the module, which the heap's guards check.
    void setHostWriteObserver(HostWriteObserver observer) { hostObserver_ = std::move(observer); }

  private:
    void reserveAddressSpace();
    void mapRam();
    // Sets the access the CPU's direct view has to [address, address + size).
    void protectForCpu(uint32_t address, size_t size, int access);
    void wrote(uint32_t address, uint64_t size);

    uint32_t base_;
    uint32_t size_;
    uint8_t* space_ = nullptr;
    size_t spaceBytes_ = 0;
    // Within the reserved address space, RAM is a memory file mapped twice:
    // the CPU's view at its fixed offset, whose guard and watched pages are
    // protected, and block_, the firmware's view, always readable and writable.
    int ramFile_ = -1;
    uint8_t* block_ = nullptr;
    size_t mappedBytes_ = 0;
    struct PageTableUnmap {
        void operator()(PageTable* table) const;
    };
    static std::unique_ptr<PageTable, PageTableUnmap> newPageTable();

    std::unique_ptr<PageTable, PageTableUnmap> pageTable_;
    std::vector<bool> codePages_;
    std::vector<bool> watchedPages_;
    WatchFilter watchFilter_;
    // The code words fetched on a page of RAM, as they read when fetched:
    // a page's words are compared in one pass over memory that is already
    // in order, where a map of every word fetched costs a cache miss a word.
    static constexpr unsigned kWordsPerPage = (1u << kPageBits) / 4;
    struct FetchedCode {
        std::bitset<kWordsPerPage> fetched;
        std::array<uint32_t, kWordsPerPage> words;
    };
    std::vector<std::unique_ptr<FetchedCode>> fetchedCode_; // by page of RAM
    CodeWriteObserver observer_;
    HostWriteObserver hostObserver_;
};

} // namespace vandro::sim
