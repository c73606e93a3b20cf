#pragma once

#include "vandro/debug/backtrace.h"
#include "vandro/debug/report_fields.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vandro::sim {
struct HeapProblem;
struct Overrun;
struct ServiceCallRecord;
class ServiceTable;
} // namespace vandro::sim

namespace vandro::debug {

// Where each firmware heap block was allocated, and where the blocks given
// back were freed: the firmware's malloc and free calls with their callers'
// stacks. From them a heap error the firmware finds (a double free, a free
// of an address it never gave, a block's guard written) is told with the
// function and line that allocated the block and that freed it first.
class HeapRecords {
  public:
    HeapRecords(const Symbols* symbols, const Unwinder& unwinder, const sim::ServiceTable& table);

    void serviceCalled(const sim::ServiceCallRecord& call);

    struct Block {
        uint32_t size = 0;               // as asked for
        std::vector<uint32_t> allocated; // the stack of the malloc (bit 0: a return address)
        std::vector<uint32_t> freed;     // and of the first free
    };
    const std::map<uint32_t, Block>& live() const { return live_; }
    bool recording() const { return symbols_ != nullptr; }

    // The first frame outside the allocator (or the deallocator) of a stack.
    Frame allocationSite(const std::vector<uint32_t>& stack) const;
    // A frame of the runtime's allocator or deallocator (the C++ ones too).
    static bool inHeapCode(const Frame& frame);
    Frame freeSite(const std::vector<uint32_t>& stack) const;
    // The problem in words, the sites included where they are known;
    // `freedAtEnd`: the runtime gave the block back as the module ended.
    std::string describe(const sim::HeapProblem& problem, bool freedAtEnd = false) const;
    // The stack that allocated the problem's block, from the module's own
    // call on (the allocator's frames left out); empty when unknown.
    std::vector<Frame> allocationFrames(const sim::HeapProblem& problem) const;
    void addTo(ReportFields& fields, const std::string& prefix,
               const sim::HeapProblem& problem) const;
    // Guards found written at the end, in the blocks still held.
    std::string describeAtEnd(const std::vector<sim::Overrun>& overruns) const;
    void addTo(ReportFields& fields, const std::vector<sim::Overrun>& overruns) const;

  private:
    const Block* blockOf(const sim::HeapProblem& problem) const;
    std::string allocatedText(const Block* block) const;

    const Symbols* symbols_;
    const Unwinder& unwinder_;
    std::optional<uint32_t> malloc_;
    std::optional<uint32_t> free_;
    std::map<uint32_t, Block> live_;
    std::map<uint32_t, Block> freed_; // by address, until handed out again
};

} // namespace vandro::debug
