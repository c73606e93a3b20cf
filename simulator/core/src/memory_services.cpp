/*
 * Serves the guest's heap and cache calls: malloc takes a block from the firmware heap and lays a
 * guard after it, and free checks that guard before handing the block back. A written guard, a
 * second free, a free inside a block, or a free of a pointer the heap never gave out stops the run
 * as a guest fault. The StopSite carries a HeapProblem naming the block. firmwareWrote lets other
 * services report their own writes, so an overrun they cause stops the run at the write itself
 * rather than at a later free.
 */
#include "vandro/sim/cpu.h"
#include "vandro/sim/firmware_heap.h"
#include "vandro/sim/heap_guard.h"
#include "vandro/sim/hex.h"
#include "vandro/sim/run_control.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"

#include <cstdio>

namespace vandro::sim {

namespace {

std::string sized(uint32_t size) {
    return "a " + std::to_string(size) + "-byte block";
}

// "3 bytes written past the end of a 24-byte block", from the damage found.
std::string overrunText(const Overrun& o) {
    // A count of one reads "1 byte"; any other count reads "bytes".
    std::string text = std::to_string(o.bytes()) + (o.bytes() == 1 ? " byte" : " bytes") +
                       " written past the end of " + sized(o.block.size);
    // first is the offset into the guard of the earliest changed byte; with first 2 the text adds
    // "(the first 2 past it untouched)".
    if (o.first > 0)
        text += " (the first " + std::to_string(o.first) + " past it untouched)";
    return text;
}

// Both address and block are the block's start; writer is empty for damage found at a free, and is
// the service's name when a service wrote it.
HeapProblem problemOf(const Overrun& o, std::string writer) {
    HeapProblem p;
    p.kind = HeapProblem::Kind::Overrun;
    p.address = o.block.start;
    p.block = o.block.start;
    p.size = o.block.size;
    p.first = o.first;
    p.last = o.last;
    p.writer = std::move(writer);
    return p;
}

} // namespace

void MemoryServices::install(ServiceTable& t) {
    t.provide("malloc", [this](ServiceCall& c) {
        // The requested size comes in r0, and the block's address goes back in r0.
        const uint32_t block = heap_.allocate(c.arg(0));
        guard_.lay(block);
        c.result(block);
    });
    t.provide("free", [this](ServiceCall& c) {
        // free(0) does nothing, as in C.
        if (c.arg(0) != 0)
            release(c.arg(0), c.returnAddress());
    });
    // Code the module wrote itself becomes visible only after these calls, as
    // on the console; the translations of the old bytes go with them.
    t.provide("FlushDCache", [this](ServiceCall& c) {
        // Both cache services do the same thing and return 0.
        cpu_.dropChangedCode();
        c.result(0);
    });
    t.provide("InvalidICache", [this](ServiceCall& c) {
        cpu_.dropChangedCode();
        c.result(0);
    });
}

// A block whose guard was written is still given back, so the heap stays
// sound for whatever reads it afterwards; the run stops at this free.
void MemoryServices::release(uint32_t block, uint32_t caller) {
    // The guard is read before heap_.release, so the damage is known whether or not the release
    // succeeds.
    const std::optional<Overrun> overrun = guard_.check(block);
    // A false release means block was not the start of a held block; misuse() then says which
    // mistake it was.
    if (heap_.release(block)) {
        if (!overrun)
            return;
        StopSite site;
        site.kind = "heap block overrun: " + overrunText(*overrun) + ", found as it was freed";
        site.address = block;
        site.heap = problemOf(*overrun, "");
        // The message carries the caller's link register, so the report names the call site of the
        // free.
        control_.stop(Outcome::GuestFault,
                      "free(" + hex(block) + "): " + overrunText(*overrun) + " (called from " +
                          hex(caller) + ")",
                      std::move(site));
        return;
    }
    StopSite site;
    site.address = block;
    HeapProblem problem;
    problem.address = block;
    switch (heap_.misuse(block)) {
    case FirmwareHeap::Misuse::AlreadyFreed: {
        // AlreadyFreed is taken to mean freedAt has a record of the block, and that record's size
        // is reported.
        const auto freed = heap_.freedAt(block);
        problem.kind = HeapProblem::Kind::DoubleFree;
        problem.block = block;
        problem.size = freed->size;
        site.kind = "double free of " + sized(freed->size);
        break;
    }
    case FirmwareHeap::Misuse::InsideABlock: {
        const auto around = heap_.heldAround(block);
        problem.kind = HeapProblem::Kind::InsideABlock;
        problem.block = around->start;
        problem.size = around->size;
        // A free of 0x1010 inside a 32-byte block at 0x1000 reads "free of an address 16 bytes
        // into a 32-byte block".
        site.kind = "free of an address " + std::to_string(block - around->start) + " bytes into " +
                    sized(around->size);
        break;
    }
    case FirmwareHeap::Misuse::NeverHandedOut:
        // Here problem.block and size keep their defaults, since there is no block to name.
        problem.kind = HeapProblem::Kind::NeverHandedOut;
        site.kind = "free of a pointer the heap never handed out";
        break;
    }
    site.heap = problem;
    const std::string text =
        "free(" + hex(block) + "): " + site.kind + " (called from " + hex(caller) + ")";
    control_.stop(Outcome::GuestFault, text, std::move(site));
}

void MemoryServices::firmwareWrote(const std::string& service, uint32_t address, uint64_t size) {
    // An overrun comes back only when the write reaches a guard.
    const std::optional<Overrun> overrun = guard_.reached(address, size);
    if (!overrun)
        return;
    StopSite site;
    site.kind = "heap block overrun: " + service + " wrote " + std::to_string(overrun->bytes()) +
                (overrun->bytes() == 1 ? " byte" : " bytes") + " past the end of " +
                sized(overrun->block.size);
    // The stop points at the first guard byte written, e.g. guardStart() + 2 when the two guard
    // bytes before it are untouched.
    site.address = overrun->block.guardStart() + overrun->first;
    site.access = StopSite::Access::Write;
    site.heap = problemOf(*overrun, service);
    std::string message = site.kind;
    control_.stop(Outcome::GuestFault, std::move(message), std::move(site));
}

} // namespace vandro::sim
