/*
 * Reports the heap blocks main left allocated, grouped by the place that allocated them.
 * serviceCalled watches for the first free made from the runtime's cleanup and at that point
 * stores HeapRecords' live blocks in snapshot_. Every later query works on that snapshot alone.
 * sites groups the blocks by allocation site, and the count, text and report-field methods all
 * build on it.
 */
#include "vandro/debug/leak_report.h"

#include "vandro/sim/debug_hook.h"
#include "vandro/sim/service_table.h"

#include <algorithm>

namespace vandro::debug {

LeakReport::LeakReport(const Symbols* symbols, const Unwinder& unwinder,
                       const sim::ServiceTable& table, const HeapRecords& heap)
    : symbols_(symbols), unwinder_(unwinder), heap_(heap), free_(table.number("free")) {}

// The runtime gives back what main left behind from _memsys_cleanup (its
// helper may or may not be inlined there).
bool LeakReport::inCleanup(uint32_t returnAddress) const {
    // The low bit is cleared and one is subtracted, so the address falls inside the call and the
    // function found is the caller: a return address of 0x1235 looks up 0x1233.
    const FunctionSymbol* f = symbols_ ? symbols_->function((returnAddress & ~1u) - 1) : nullptr;
    return f && (f->name == "_memsys_cleanup" || f->shown.find("releaseAll") != std::string::npos);
}

void LeakReport::serviceCalled(const sim::ServiceCallRecord& call) {
    // Only the first cleanup free is used; once snapshot_ is set, nothing here changes.
    if (!symbols_ || snapshot_)
        return;
    // This free already ran, but the records still hold its block.
    if (call.number == free_ && inCleanup(call.returnAddress))
        snapshot_ = heap_.live();
}

std::vector<LeakReport::Site> LeakReport::sites() const {
    std::map<std::pair<std::string, std::string>, Site> bySite;
    // Without a snapshot no site is reported, and blocks and bytes are zero.
    if (!snapshot_)
        return {};
    for (const auto& [address, block] : *snapshot_) {
        // Skip the allocator's frames; a block the list node of which this is
        // (allocated by _malloc_list_add itself) is bookkeeping, not a leak.
        if (!block.allocated.empty()) {
            // Only the innermost return address is checked, with its low bit cleared.
            const Frame first = unwinder_.symbolise(block.allocated.front() & ~1u, true);
            if (first.function && first.function->name == "_malloc_list_add")
                continue;
        }
        const Frame where = heap_.allocationSite(block.allocated);
        // Blocks with the same function name and location share one site.
        Site& site = bySite[{where.functionName(), where.location()}];
        site.function = where.functionName();
        site.location = where.location();
        ++site.blocks;
        site.bytes += block.size;
    }
    std::vector<Site> out;
    for (auto& entry : bySite)
        out.push_back(entry.second);
    // Largest byte count first; the sort is stable, so ties keep the map's order by function name,
    // then location.
    std::stable_sort(out.begin(), out.end(),
                     [](const Site& a, const Site& b) { return a.bytes > b.bytes; });
    return out;
}

uint64_t LeakReport::blocks() const {
    uint64_t n = 0;
    // Each call rebuilds the sites from the snapshot.
    for (const Site& s : sites())
        n += s.blocks;
    return n;
}

uint64_t LeakReport::bytes() const {
    uint64_t n = 0;
    for (const Site& s : sites())
        n += s.bytes;
    return n;
}

std::string LeakReport::text() const {
    const std::vector<Site> all = sites();
    // No leaks gives an empty text.
    if (all.empty())
        return {};
    uint64_t blocks = 0, bytes = 0;
    for (const Site& s : all) {
        blocks += s.blocks;
        bytes += s.bytes;
    }
    std::string out = "leaks: " + std::to_string(blocks) + " blocks, " + std::to_string(bytes) +
                      " bytes still held when main returned (the runtime freed them):\n";
    for (const Site& s : all)
        out += "  " + std::to_string(s.bytes) + " bytes in " + std::to_string(s.blocks) +
               " blocks from " + s.function + (s.location.empty() ? "" : " at " + s.location) +
               "\n";
    return out;
}

void LeakReport::addTo(ReportFields& fields) const {
    // With a snapshot the totals are written even when both are zero; without one, nothing is
    // written.
    if (!snapshot_)
        return;
    const std::vector<Site> all = sites();
    int64_t blocks = 0, bytes = 0;
    for (const Site& s : all) {
        blocks += static_cast<int64_t>(s.blocks);
        bytes += static_cast<int64_t>(s.bytes);
    }
    fields.emplace_back("leaked_blocks", blocks);
    fields.emplace_back("leaked_bytes", bytes);
    for (size_t i = 0; i < all.size(); ++i) {
        // Sites are numbered from 0 in the order of sites(), largest first.
        const std::string key = "leak_" + std::to_string(i) + "_";
        fields.emplace_back(key + "function", all[i].function);
        if (!all[i].location.empty())
            fields.emplace_back(key + "source", all[i].location);
        fields.emplace_back(key + "blocks", static_cast<int64_t>(all[i].blocks));
        fields.emplace_back(key + "bytes", static_cast<int64_t>(all[i].bytes));
    }
}

} // namespace vandro::debug
