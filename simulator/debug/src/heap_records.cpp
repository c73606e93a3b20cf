/*
 * Keeps a record of each block the simulated program gets from the malloc service and gives back
 * through the free service, and turns heap problems found elsewhere into text and report fields.
 * serviceCalled must see each service call as it happens. A malloc stores the block's size and its
 * caller's return addresses in live_, and a matching free moves that record, with the freeing
 * stack, into freed_. Later, blockOf picks the record a problem refers to, and allocationSite and
 * freeSite resolve the stored addresses to the first frame outside the allocator or deallocator
 * functions. describe, addTo and describeAtEnd build their output from that frame.
 */
#include "vandro/debug/heap_records.h"

#include "vandro/sim/debug_hook.h"
#include "vandro/sim/heap_guard.h"
#include "vandro/sim/hex.h"
#include "vandro/sim/run_control.h"
#include "vandro/sim/service_table.h"

#include <cstdio>
#include <set>

namespace vandro::debug {

using sim::hex;

namespace {

// At most this many return addresses are kept for each allocation and each free.
constexpr size_t kStackDepth = 12;

// The runtime's allocator and the C++ allocation functions on top of it: a
// block is charged to whoever called them.
const std::set<std::string>& allocatorNames() {
    static const std::set<std::string> names = {"_malloc",
                                                "_calloc",
                                                "_realloc",
                                                "_malloc_list_add",
                                                "__wrap_malloc",
                                                "__wrap_calloc",
                                                "__wrap_realloc",
                                                "malloc",
                                                "calloc",
                                                "realloc",
                                                "_Znwj",
                                                "_Znaj",
                                                "_ZnwjRKSt9nothrow_t",
                                                "_ZnajRKSt9nothrow_t",
                                                "strdup",
                                                "strndup",
                                                "__real_malloc"};
    return names;
}

// The realloc names are in both sets, so a frame in realloc is skipped whether the stack belongs
// to an allocation or to a free.
const std::set<std::string>& deallocatorNames() {
    static const std::set<std::string> names = {"_free",
                                                "__wrap_free",
                                                "free",
                                                "__real_free",
                                                "_realloc",
                                                "__wrap_realloc",
                                                "realloc",
                                                "_ZdlPv",
                                                "_ZdaPv",
                                                "_ZdlPvj",
                                                "_ZdaPvj",
                                                "_ZdlPvRKSt9nothrow_t",
                                                "_ZdaPvRKSt9nothrow_t"};
    return names;
}

// Singular for one: bytes(1) gives "1 byte", bytes(4) gives "4 bytes".
std::string bytes(uint32_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

std::string placeOf(const Frame& frame) {
    // A default Frame, with no function, a zero pc and no tail call, is what firstOutside returns
    // when every frame was skipped. It gives an empty place, and callers then leave the whole
    // phrase out.
    if (!frame.function && frame.pc == 0 && !frame.tailCall)
        return "";
    std::string text = frame.functionName();
    // Without a source line, only the function name is shown.
    if (frame.line)
        text += " at " + frame.location();
    return text;
}

// Short name for the heap_problem report field; describe builds the longer sentence.
const char* problemName(const sim::HeapProblem& p) {
    switch (p.kind) {
    case sim::HeapProblem::Kind::DoubleFree:
        return "double free";
    case sim::HeapProblem::Kind::NeverHandedOut:
        return "free of a pointer never allocated";
    case sim::HeapProblem::Kind::InsideABlock:
        return "free of an address inside a block";
    case sim::HeapProblem::Kind::Overrun:
        return "overrun";
    }
    return "";
}

} // namespace

// The service numbers of malloc and free are looked up once here, so serviceCalled compares plain
// numbers.
HeapRecords::HeapRecords(const Symbols* symbols, const Unwinder& unwinder,
                         const sim::ServiceTable& table)
    : symbols_(symbols), unwinder_(unwinder), malloc_(table.number("malloc")),
      free_(table.number("free")) {}

void HeapRecords::serviceCalled(const sim::ServiceCallRecord& call) {
    // Without symbols nothing is recorded, so blockOf later finds no block and the texts fall back
    // to addresses only.
    if (!symbols_)
        return;
    // A zero result is a failed allocation and leaves no record.
    if (call.number == malloc_ && call.result != 0) {
        Block block;
        block.size = call.args[0];
        block.allocated = unwinder_.addresses(*call.context, true, kStackDepth);
        // The address may have been freed and handed out again. Dropping the old freed record
        // keeps each address in at most one of the two maps.
        freed_.erase(call.result);
        live_[call.result] = std::move(block);
    } else if (call.number == free_) {
        // The block is found only by the exact pointer passed to free; a pointer into a block, or
        // one never handed out, has no record here.
        auto found = live_.find(call.args[0]);
        if (found == live_.end())
            return; // refused: the firmware stops the run
        found->second.freed = unwinder_.addresses(*call.context, true, kStackDepth);
        // The record is moved out before the erase, because erasing invalidates found.
        freed_[found->first] = std::move(found->second);
        live_.erase(found);
    }
}

namespace {
// A function that freed a block by a tail call has no frame left on the
// stack: it is found from its caller's call-site record, with the line of
// its tail call.
Frame firstOutside(const Unwinder& unwinder, const Symbols* symbols,
                   const std::vector<uint32_t>& stack, const std::set<std::string>& skipped) {
    // Walks the frames from the innermost outwards. A tail-call frame is named by its inlined
    // function, other frames by their function symbol, and a frame with neither has an empty name.
    // Without symbols nothing is skipped and the innermost frame is returned.
    for (const Frame& frame : unwinder.frames(stack)) {
        const std::string name = frame.tailCall   ? frame.inlined
                                 : frame.function ? frame.function->name
                                                  : std::string();
        if (symbols && skipped.count(name))
            continue;
        return frame;
    }
    // Every frame was in a skipped function, or the stack was empty: this default Frame makes
    // placeOf return an empty string.
    return Frame{};
}
} // namespace

// Uses the same naming rule as firstOutside, checked against both name sets at once.
bool HeapRecords::inHeapCode(const Frame& frame) {
    const std::string name = frame.tailCall   ? frame.inlined
                             : frame.function ? frame.function->name
                                              : std::string();
    return allocatorNames().count(name) || deallocatorNames().count(name);
}

Frame HeapRecords::allocationSite(const std::vector<uint32_t>& stack) const {
    return firstOutside(unwinder_, symbols_, stack, allocatorNames());
}

Frame HeapRecords::freeSite(const std::vector<uint32_t>& stack) const {
    return firstOutside(unwinder_, symbols_, stack, deallocatorNames());
}

const HeapRecords::Block* HeapRecords::blockOf(const sim::HeapProblem& problem) const {
    // A double-freed block has already left live_, so its record is in freed_; every other kind
    // looks in live_ first.
    const auto& records = problem.kind == sim::HeapProblem::Kind::DoubleFree ? freed_ : live_;
    auto found = records.find(problem.block);
    if (found == records.end() && problem.kind == sim::HeapProblem::Kind::Overrun) {
        found = freed_.find(problem.block); // found as it was freed: just moved there
        if (found == freed_.end())
            return nullptr;
    } else if (found == records.end()) {
        // Kinds with no record, such as a pointer never handed out, give null.
        return nullptr;
    }
    return &found->second;
}

std::string HeapRecords::allocatedText(const Block* block) const {
    if (!block)
        return "";
    // Starts with a space so it can follow an address directly. It is empty when there is no block
    // or no resolvable site.
    const std::string where = placeOf(allocationSite(block->allocated));
    return where.empty() ? "" : " allocated in " + where;
}

std::vector<Frame> HeapRecords::allocationFrames(const sim::HeapProblem& problem) const {
    const Block* block = blockOf(problem);
    if (!block)
        return {};
    std::vector<Frame> frames = unwinder_.frames(block->allocated);
    // Leading heap frames are dropped, but the last frame is always kept. For [_malloc, _Znwj,
    // main], skip stops at 2 and only main remains; if main were a heap frame too, skip would
    // still stop at 2 and keep it.
    size_t skip = 0;
    while (skip + 1 < frames.size() && inHeapCode(frames[skip]))
        ++skip;
    // Unlike allocationSite, inHeapCode skips deallocator frames as well as allocator frames.
    frames.erase(frames.begin(), frames.begin() + static_cast<long>(skip));
    return frames;
}

std::string HeapRecords::describe(const sim::HeapProblem& p, bool freedAtEnd) const {
    const Block* block = blockOf(p);
    // Uses the size the problem reports, not the size in the record.
    const std::string ofBlock = "a " + std::to_string(p.size) + "-byte block";
    switch (p.kind) {
    case sim::HeapProblem::Kind::DoubleFree: {
        std::string text =
            "double free of " + ofBlock + " at " + hex(p.block) + allocatedText(block);
        // The first free is named only when its record and site are found.
        if (block) {
            const std::string where = placeOf(freeSite(block->freed));
            if (!where.empty())
                text += ", first freed in " + where;
        }
        return text;
    }
    case sim::HeapProblem::Kind::NeverHandedOut:
        return "free of a pointer the heap never handed out, " + hex(p.address);
    case sim::HeapProblem::Kind::InsideABlock:
        // The offset is the distance from the block start to the freed address: 0x20010 in a block
        // at 0x20000 gives 16 bytes into it.
        return "free of " + hex(p.address) + ", " + std::to_string(p.address - p.block) +
               " bytes into " + ofBlock + " at " + hex(p.block) + allocatedText(block);
    case sim::HeapProblem::Kind::Overrun: {
        // One more than p.last: a last of 3 reports 4 bytes.
        const uint32_t written = p.last + 1;
        std::string text = "heap block overrun: ";
        text +=
            p.writer.empty() ? bytes(written) + " written" : p.writer + " wrote " + bytes(written);
        text += " past the end of " + ofBlock + " at " + hex(p.block) + allocatedText(block);
        // With no writer named, freedAtEnd chooses between a release by the runtime at the
        // module's end and an ordinary free.
        if (p.writer.empty())
            text += freedAtEnd ? ", found as the runtime freed it at the module's end (the "
                                 "module never freed it)"
                               : ", found as it was freed";
        return text;
    }
    }
    return "";
}

void HeapRecords::addTo(ReportFields& fields, const std::string& prefix,
                        const sim::HeapProblem& p) const {
    fields.emplace_back(prefix + "heap_problem", std::string(problemName(p)));
    // A zero block address, as for a pointer never handed out, leaves out both block fields.
    if (p.block) {
        fields.emplace_back(prefix + "heap_block", int64_t{p.block});
        fields.emplace_back(prefix + "heap_block_size", int64_t{p.size});
    }
    if (p.kind == sim::HeapProblem::Kind::Overrun) {
        // Summed in 64 bits, so a last of 4294967295 gives 4294967296 rather than wrapping to 0.
        fields.emplace_back(prefix + "heap_overrun_bytes", int64_t{p.last} + 1);
        if (!p.writer.empty())
            fields.emplace_back(prefix + "heap_writer", p.writer);
    }
    const Block* block = blockOf(p);
    if (!block)
        return;
    // A frame with neither a function nor a tail call adds no fields; the source field also needs
    // a known line.
    const auto add = [&](const std::string& what, const Frame& frame) {
        if (!frame.function && !frame.tailCall)
            return;
        fields.emplace_back(prefix + "heap_" + what + "_function", frame.functionName());
        if (frame.line)
            fields.emplace_back(prefix + "heap_" + what + "_source", frame.location());
    };
    add("allocated", allocationSite(block->allocated));
    // Only a double free has a free record to show.
    if (p.kind == sim::HeapProblem::Kind::DoubleFree)
        add("freed", freeSite(block->freed));
}

std::string HeapRecords::describeAtEnd(const std::vector<sim::Overrun>& overruns) const {
    if (overruns.empty())
        return "";
    std::string out = "heap block overruns in blocks still held at the end:\n";
    for (const sim::Overrun& o : overruns) {
        // Blocks still held at the end are looked up in live_; one with no record is reported
        // without an allocation site.
        auto found = live_.find(o.block.start);
        out += "  " + bytes(o.bytes()) + " written past the end of a " +
               std::to_string(o.block.size) + "-byte block at " + hex(o.block.start) +
               allocatedText(found == live_.end() ? nullptr : &found->second) + "\n";
    }
    return out;
}

void HeapRecords::addTo(ReportFields& fields, const std::vector<sim::Overrun>& overruns) const {
    if (overruns.empty())
        return;
    // The count comes first, then keys numbered from 0 in the order given, such as
    // heap_overrun_0_block.
    fields.emplace_back("heap_overruns", static_cast<int64_t>(overruns.size()));
    for (size_t i = 0; i < overruns.size(); ++i) {
        const sim::Overrun& o = overruns[i];
        const std::string key = "heap_overrun_" + std::to_string(i) + "_";
        fields.emplace_back(key + "block", int64_t{o.block.start});
        fields.emplace_back(key + "block_size", int64_t{o.block.size});
        fields.emplace_back(key + "bytes", int64_t{o.bytes()});
        auto found = live_.find(o.block.start);
        if (found == live_.end())
            continue;
        const Frame site = allocationSite(found->second.allocated);
        // The function and source fields are each added only when known, as in the per-problem
        // addTo.
        if (site.function || site.tailCall)
            fields.emplace_back(key + "allocated_function", site.functionName());
        if (site.line)
            fields.emplace_back(key + "allocated_source", site.location());
    }
}

} // namespace vandro::debug
