#pragma once

#include <array>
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

    GuestMemory();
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
    // fault (a stack guard); the firmware still reaches them.
    void unmapForCpu(uint32_t address, uint32_t size);
    // A debugger's watched page: the CPU's accesses there take the slow path,
    // which performs them and tells the CPU's watch observer of each write.
    void watchPage(uint32_t address, bool on);
    bool watched(uint32_t address, uint64_t size) const;
    // The CPU's writes to watched pages since the debugger last took them.
    void noteWatchedWrite(uint32_t address, uint32_t size) {
        watchedWrites_.push_back({address, size});
    }
    std::vector<std::pair<uint32_t, uint32_t>> takeWatchedWrites() {
        return std::exchange(watchedWrites_, {});
    }

    // The translator reports each code word it reads.
    void noteCodeFetch(uint32_t address);
    void setCodeWriteObserver(CodeWriteObserver observer) { observer_ = std::move(observer); }

  private:
    void wrote(uint32_t address, uint64_t size);

    uint32_t base_;
    uint32_t size_;
    uint8_t* block_ = nullptr;
    size_t mappedBytes_ = 0;
    std::unique_ptr<PageTable> pageTable_;
    std::vector<bool> codePages_;
    std::vector<bool> watchedPages_;
    std::vector<std::pair<uint32_t, uint32_t>> watchedWrites_;
    CodeWriteObserver observer_;
};

} // namespace vandro::sim
