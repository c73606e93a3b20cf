/*
 * Turns a module image file into code in guest RAM. loadModule reads and verifies the image and
 * refuses any problem by throwing LoadError. It then has place copy each segment into the module
 * area, and patchSlots turn every import slot into a two-word stub: a call of the service's
 * number, then kBxLr. The returned LoadedModule gives the span the segments cover, AppMain's
 * address and the import count.
 */
#include "vandro/sim/loader.h"

#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/hex.h"
#include "vandro/sim/service_table.h"

#include <modimage/image.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vandro::sim {

namespace {

constexpr uint32_t kBxLr = 0xE12FFF1E;

[[noreturn]] void refuse(const std::string& why) {
    throw LoadError("bad module image: " + why);
}

bool inside(const modimage::Segment& s, uint32_t address, uint32_t size) {
    // The sums are done in 64 bits so a segment near the top cannot wrap. For example, with vaddr
    // 0x1000 and memsz 0x100, address 0x10F8 with size 8 fits (end 0x1100) but address 0x10FC does
    // not.
    return address >= s.vaddr && uint64_t{address} + size <= uint64_t{s.vaddr} + s.memsz;
}

bool insideAny(const modimage::Image& image, uint32_t address, uint32_t size) {
    for (const auto& s : image.segments)
        if (inside(s, address, size))
            return true;
    return false;
}

void place(const modimage::Image& image, GuestMemory& memory, LoadedModule& module) {
    const uint64_t areaEnd = uint64_t{layout::kModuleBase} + layout::kModuleAreaSize;
    // start begins at the area's end, so the first segment's vaddr replaces it through std::min.
    module.start = layout::kModuleBase + layout::kModuleAreaSize;
    for (const auto& s : image.segments) {
        if (s.vaddr < layout::kModuleBase || uint64_t{s.vaddr} + s.memsz > areaEnd)
            refuse("a segment at " + hex(s.vaddr) + " of " + std::to_string(s.memsz) +
                   " bytes lies outside the module's part of guest RAM (" +
                   hex(layout::kModuleBase) + " to " + hex(static_cast<uint32_t>(areaEnd)) + ")");
        if (s.bytes.size() > s.memsz)
            refuse("a segment at " + hex(s.vaddr) + " holds more file bytes than memory");
        // Zeroing the whole memsz first means the bytes past the file's data read as zero.
        memory.fill(s.vaddr, 0, s.memsz);
        memory.write(s.vaddr, s.bytes.data(), s.bytes.size());
        module.start = std::min(module.start, s.vaddr);
        module.end = std::max(module.end, s.vaddr + s.memsz);
    }
}

void patchSlots(const modimage::Image& image, GuestMemory& memory, const ServiceTable& services) {
    for (const auto& import : image.imports) {
        const auto number = services.number(import.name);
        if (!number)
            refuse("it imports \"" + import.name + "\", a service this firmware does not know");
        // Both words of the stub must lie within a single segment.
        if (!insideAny(image, import.slotAddress, 8))
            refuse("the slot of \"" + import.name + "\" at " + hex(import.slotAddress) +
                   " lies outside the loaded segments");
        memory.write32(import.slotAddress, ServiceTable::callInstruction(*number));
        memory.write32(import.slotAddress + 4, kBxLr);
    }
}

} // namespace

LoadedModule loadModule(const std::vector<uint8_t>& file, GuestMemory& memory,
                        const ServiceTable& services) {
    std::string error;
    std::optional<modimage::Image> image;
    try {
        image = modimage::read(file, error);
    } catch (const std::exception& e) {
        // An exception from the reader becomes the same LoadError as a rejected image.
        refuse(e.what()); // a reader's surprise is still a refused image, not a crash
    }
    if (!image)
        refuse(error);
    const auto problems = modimage::verify(*image);
    if (!problems.empty()) {
        std::string why = problems.front();
        if (problems.size() > 1)
            why += " (and " + std::to_string(problems.size() - 1) + " more problems)";
        refuse(why);
    }
    if (image->segments.empty())
        refuse("it has no loadable segment");
    // The low bit is cleared first, so an odd AppMain address is checked at the even address below
    // it.
    if (!insideAny(*image, image->appMain & ~1u, 2))
        refuse("AppMain at " + hex(image->appMain) + " lies outside the loaded segments");
    LoadedModule module;
    // Segments are placed before the slots are patched, because place's zero fill would otherwise
    // erase the stubs.
    place(*image, memory, module);
    patchSlots(*image, memory, services);
    module.appMain = image->appMain;
    module.imports = static_cast<uint32_t>(image->imports.size());
    return module;
}

} // namespace vandro::sim
