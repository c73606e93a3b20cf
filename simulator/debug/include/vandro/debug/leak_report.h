#pragma once

#include "vandro/debug/backtrace.h"
#include "vandro/debug/heap_records.h"
#include "vandro/debug/report_fields.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vandro::sim {
struct ServiceCallRecord;
class ServiceTable;
} // namespace vandro::sim

namespace vandro::debug {

// Where a module's leaked blocks came from: the firmware heap's calls are
// recorded with their callers, and when the runtime starts giving back what
// the module still holds after main (_memsys_cleanup frees it), the blocks
// still live are the leaks. The runtime's own list nodes are not counted;
// each block is charged to the first caller outside the allocator.
class LeakReport {
  public:
    LeakReport(const Symbols* symbols, const Unwinder& unwinder, const sim::ServiceTable& table,
               const HeapRecords& heap);

    // Before the heap records hear of the call.
    void serviceCalled(const sim::ServiceCallRecord& call);

    struct Site {
        std::string function; // the allocating function
        std::string location; // its line of the call, when known
        uint64_t blocks = 0;
        uint64_t bytes = 0;
    };
    // Empty until the runtime's clean-up began.
    bool seen() const { return snapshot_.has_value(); }
    uint64_t blocks() const;
    uint64_t bytes() const;
    std::vector<Site> sites() const; // most bytes first

    std::string text() const;
    void addTo(ReportFields& fields) const;

  private:
    bool inCleanup(uint32_t returnAddress) const;

    const Symbols* symbols_;
    const Unwinder& unwinder_;
    const HeapRecords& heap_;
    std::optional<uint32_t> free_;
    std::optional<std::map<uint32_t, HeapRecords::Block>> snapshot_;
};

} // namespace vandro::debug
