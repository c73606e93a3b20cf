// The format rules of a module image, each checked on its own so that one
// broken rule never hides another.
#include "bytes.h"
#include "elf.h"
#include "modimage/image.h"
#include "modimage/services.h"

#include <algorithm>
#include <cstdio>

namespace modimage {
namespace {

// Upper-case eight-digit form, e.g. 0x1A becomes 0x0000001A; 16 bytes hold the ten characters and
// the terminator.
std::string upperHex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Space a name takes in a string table: its bytes plus a terminating zero, rounded up to 4, so
// "Foo" takes 4 and "Open" takes 8.
uint32_t padded(size_t length) {
    return static_cast<uint32_t>((length + 1 + 3) & ~size_t{3});
}

// Collects format-rule violations of one decoded Image; each check only appends to problems_, so
// every rule runs and reports on its own. The image is held by reference and must outlive the
// Verifier.
class Verifier {
  public:
    explicit Verifier(const Image& image) : image_(image) {}

    std::vector<std::string> run() {
        checkHeader();
        checkNoRelocations();
        // Both segment checks index segments[0] and segments[1], so they run only when there are
        // exactly two segments.
        if (checkSegmentCount()) {
            checkImageSegment();
            checkTablesSegment();
        }
        // The checks from here on guard their own lookups and tolerate missing sections and
        // segments.
        checkUnplacedSections();
        checkSlots();
        checkImportTable();
        checkImportNames();
        checkExports();
        checkSectionInfo();
        checkSymbols();
        return std::move(problems_);
    }

  private:
    void problem(const std::string& message) { problems_.push_back(message); }

    void checkHeader() {
        const Header& h = image_.header;
        if (h.type != elf::kTypeExec)
            problem("ELF type is " + std::to_string(h.type) + ", expected 2 (executable)");
        if (h.osAbi != kOsAbi)
            problem("OS/ABI byte is " + std::to_string(h.osAbi) + ", expected 97");
        if (h.flags != kHeaderFlags)
            problem("header flags are " + upperHex(h.flags) + ", expected 0x00000202");
    }

    void checkNoRelocations() {
        // Each relocation or dynamic section and each dynamic or interpreter program header is
        // reported separately.
        for (const Section& s : image_.sections)
            if (s.type == elf::kShtRel || s.type == elf::kShtRela || s.type == elf::kShtDynamic)
                problem("section " + s.name + " holds relocations or dynamic linking data");
        for (const ProgramHeader& p : image_.programHeaders)
            if (p.type == elf::kPtDynamic || p.type == elf::kPtInterp)
                problem("the image has a dynamic linking segment (type " + std::to_string(p.type) +
                        ")");
    }

    bool checkSegmentCount() {
        if (image_.segments.size() == 2)
            return true;
        problem("the image has " + std::to_string(image_.segments.size()) +
                " loadable segments, expected 2");
        return false;
    }

    void checkImageSegment() {
        const Segment& s = image_.segments[0];
        if (s.vaddr != kLoadAddress)
            problem("the first segment is at " + upperHex(s.vaddr) + ", expected 0x13800000");
        // The flags must be exactly read, write and execute; any extra bit also fails.
        if (s.flags != (elf::kPfR | elf::kPfW | elf::kPfX))
            problem("the first segment's flags are " + std::to_string(s.flags) +
                    ", expected readable, writable and executable (7)");
        checkLayout("the first segment", s, {".text", ".data", ".bss"});
        const Section* data = image_.section(".data");
        const Section* bss = image_.section(".bss");
        // E.g. 0x1200 file bytes from vaddr V require .data to end at V+0x1200, leaving .bss to
        // the zero-filled tail.
        if (data != nullptr &&
            uint64_t{data->addr} + data->size != uint64_t{s.vaddr} + s.bytes.size())
            problem("the first segment's file bytes do not end with .data");
        // .bss must be a no-bits section.
        if (bss != nullptr && bss->inFile())
            problem(".bss occupies bytes in the file");
    }

    void checkTablesSegment() {
        const Segment& first = image_.segments[0];
        const Segment& s = image_.segments[1];
        // The tables must start at the first byte after the first segment's memory, e.g. vaddr V
        // with memsz 0x3000 puts them at V+0x3000.
        if (s.vaddr != first.vaddr + first.memsz)
            problem("the second segment is at " + upperHex(s.vaddr) +
                    ", expected directly after .bss at " + upperHex(first.vaddr + first.memsz));
        if (s.flags != (elf::kPfR | elf::kPfW))
            problem("the second segment's flags are " + std::to_string(s.flags) +
                    ", expected readable and writable (6)");
        // No zero-filled tail: every byte of the tables must come from the file.
        if (s.bytes.size() != s.memsz)
            problem("the second segment is not wholly held in the file");
        checkLayout("the second segment", s,
                    {".export_table", ".export_string", ".import_table", ".import_string",
                     ".section_info"});
        // Each table must be 4-aligned; missing tables are already reported by checkLayout.
        for (const char* name : {".export_table", ".export_string", ".import_table",
                                 ".import_string", ".section_info"}) {
            const Section* section = image_.section(name);
            if (section != nullptr && section->addr % 4 != 0)
                problem("section " + section->name + " is not aligned to 4 bytes");
        }
    }

    // The named sections exist and fill the segment in this order, back to back up to
    // alignment below 4 bytes (the first segment's sections may be further aligned),
    // and no other section holds bytes inside it.
    void checkLayout(const std::string& segment, const Segment& s,
                     const std::vector<std::string>& names) {
        // next is the end of the furthest section seen so far and end is the segment's memory end,
        // both 64-bit so the sums cannot wrap.
        uint64_t next = s.vaddr;
        uint64_t end = uint64_t{s.vaddr} + s.memsz;
        // A segment whose flags are exactly read and write, as the tables segment must be, allows
        // no gap at all.
        bool tight = s.flags == (elf::kPfR | elf::kPfW);
        for (const std::string& name : names) {
            const Section* section = image_.section(name);
            // A missing section is reported and skipped, so next stays where the previous one
            // ended.
            if (section == nullptr) {
                problem(segment + " lacks section " + name);
                continue;
            }
            // Starting before next means overlapping or preceding an earlier section; running past
            // end means lying partly outside.
            if (section->addr < next || section->addr > end ||
                uint64_t{section->addr} + section->size > end)
                problem(segment + ": section " + name + " is out of order or outside it");
            else if (section->addr != next &&
                     (tight || section->addr - next >= 8 || name == names.front()))
                problem(segment + ": a gap lies before section " + name);
            // max keeps next from moving backwards after an overlapping section.
            next = std::max<uint64_t>(next, uint64_t{section->addr} + section->size);
        }
        // Also catches a gap at the end and a missing or misplaced last section.
        if (next != end)
            problem(segment + " does not end with section " + names.back());
        for (const Section& other : image_.sections) {
            bool listed = std::find(names.begin(), names.end(), other.name) != names.end();
            // Unlisted allocated non-empty sections starting inside the segment's memory are
            // reported; empty ones and ones starting before it are not.
            if (!listed && other.allocated() && other.size != 0 && other.addr >= s.vaddr &&
                other.addr < end)
                problem(segment + " holds the unexpected section " + other.name);
        }
    }

    void checkUnplacedSections() {
        for (const Section& section : image_.sections) {
            // Each allocated non-empty section must fit wholly in the memory of some segment, zero
            // fill included.
            if (!section.allocated() || section.size == 0)
                continue;
            bool placed = false;
            for (const Segment& s : image_.segments)
                placed = placed ||
                         (section.addr >= s.vaddr &&
                          uint64_t{section.addr} + section.size <= uint64_t{s.vaddr} + s.memsz);
            if (!placed)
                problem("section " + section.name + " lies outside every loadable segment");
        }
    }

    void checkSlots() {
        for (const Import& import : image_.imports) {
            // Slot i is expected at kLoadAddress plus i slot sizes, e.g. import 2 at kLoadAddress
            // + 2 * kSlotSize.
            uint32_t expected = kLoadAddress + kSlotSize * import.index;
            if (import.slotAddress != expected) {
                problem("import " + std::to_string(import.index) + " (" + import.name +
                        "): slot at " + upperHex(import.slotAddress) + ", expected " + upperHex(expected));
                // A misplaced slot skips the content check, so each import gets at most one slot
                // problem.
                continue;
            }
            auto bytes = fileBytesAt(image_, import.slotAddress, kSlotSize);
            // Both words must be in file bytes: the first must equal kSlotFirstWord and the second
            // zero.
            if (!bytes || *ByteView(*bytes).u32(0) != kSlotFirstWord ||
                *ByteView(*bytes).u32(4) != 0)
                problem("import " + std::to_string(import.index) + " (" + import.name +
                        "): the slot does not hold 0x8C000001, 0");
        }
    }

    void checkImportTable() {
        // Imports must name the services in the list's exact order; a count mismatch is one
        // problem, and names are compared only up to the shorter length.
        const auto& names = services();
        if (image_.imports.size() != names.size())
            problem("the import table has " + std::to_string(image_.imports.size()) +
                    " entries, expected " + std::to_string(names.size()));
        for (size_t i = 0; i < image_.imports.size() && i < names.size(); ++i)
            if (image_.imports[i].name != names[i])
                problem("import " + std::to_string(i) + " is " + image_.imports[i].name +
                        ", expected " + names[i]);
    }

    void checkImportNames() {
        const Section* strings = image_.section(".import_string");
        if (strings == nullptr)
            return;
        // Names follow each other from the start of .import_string in import order, e.g. "Foo" and
        // "Open" belong at S and S+4 in a 12-byte section.
        uint32_t next = strings->addr;
        for (const Import& import : image_.imports) {
            if (import.nameAddress != next)
                problem("import " + std::to_string(import.index) + " (" + import.name +
                        "): name at " + upperHex(import.nameAddress) + ", expected " + upperHex(next) +
                        " (names back to back, each padded to 4 bytes)");
            uint32_t length = padded(import.name.size());
            auto bytes = fileBytesAt(image_, import.nameAddress, length);
            bool zeroPadded = bytes.has_value();
            // Every byte after the name up to the padded length must be zero, terminator included;
            // bytes outside the file also fail.
            for (size_t i = import.name.size(); bytes && i < bytes->size(); ++i)
                zeroPadded = zeroPadded && (*bytes)[i] == 0;
            if (!zeroPadded)
                problem("import " + std::to_string(import.index) + " (" + import.name +
                        "): the name is not padded with zero bytes to a multiple of 4");
            next += length; // one misplaced name is reported once, not for all after it
        }
        // The names must fill the section exactly, with no spare bytes after the last.
        if (next != uint64_t{strings->addr} + strings->size)
            problem(".import_string is " + std::to_string(strings->size) +
                    " bytes, its names take " + std::to_string(next - strings->addr));
    }

    void checkExports() {
        const Section* strings = image_.section(".export_string");
        if (image_.exports.size() != 1)
            problem("the export table has " + std::to_string(image_.exports.size()) +
                    " entries, expected 1 (AppMain)");
        if (strings == nullptr) {
            problem("the image has no .export_string section");
        } else {
            auto bytes = fileBytesAt(image_, strings->addr, strings->size);
            // The string section must be exactly the seven letters and a zero in file bytes; any
            // padding after them fails.
            static const std::vector<uint8_t> appMain = {'A', 'p', 'p', 'M', 'a', 'i', 'n', 0};
            if (!bytes || *bytes != appMain)
                problem(".export_string does not hold exactly \"AppMain\" and its zero");
            if (!image_.exports.empty() && image_.exports[0].nameAddress != strings->addr)
                problem("the export entry's name is not the start of .export_string");
        }
        // AppMain must lie inside .text and be 4-aligned, as ARM instructions are.
        if (!inText(image_.appMain) || image_.appMain % 4 != 0)
            problem("AppMain at " + upperHex(image_.appMain) + " is not ARM code in .text");
    }

    void checkSectionInfo() {
        const Section* s = image_.section(".section_info");
        // read accepts 16 bytes or more; here exactly 16 are required.
        if (s != nullptr && s->size != 16)
            problem(".section_info is " + std::to_string(s->size) + " bytes, expected 16");
        const SectionInfo& info = image_.info;
        if (!image_.segments.empty()) {
            const Segment& first = image_.segments[0];
            // Word 0 must equal the first segment's file size and word 3 its memory size, the same
            // values printSizes shows.
            if (info.rawSize != first.bytes.size())
                problem("section info word 0 (raw size) is " + upperHex(info.rawSize) +
                        ", the raw image is " + upperHex(static_cast<uint32_t>(first.bytes.size())));
            if (info.rawVsize != first.memsz)
                problem("section info word 3 (in-memory size) is " + upperHex(info.rawVsize) +
                        ", the module occupies " + upperHex(first.memsz));
        }
        if (info.rawVma != kRawVma)
            problem("section info word 2 is " + upperHex(info.rawVma) + ", expected 0x27000000");
        auto dll = image_.symbols.find("DLLMain");
        // With a DLLMain symbol, word 1 must equal its value; without one it only needs to point
        // into .text.
        if (dll != image_.symbols.end() ? info.dllMain != dll->second : !inText(info.dllMain))
            problem("section info word 1 (" + upperHex(info.dllMain) + ") is not DLLMain's address");
    }

    void checkSymbol(const std::string& name, uint32_t expected) {
        auto it = image_.symbols.find(name);
        // Absent symbols are never reported; only a present one at another address is.
        if (it != image_.symbols.end() && it->second != expected)
            problem("symbol " + name + " is at " + upperHex(it->second) + ", expected " + upperHex(expected));
    }

    // Cross-checks against the symbol table, when the image keeps one.
    void checkSymbols() {
        if (image_.symbols.empty())
            return;
        const Section* table = image_.section(".import_table");
        for (const Import& import : image_.imports) {
            // For import i: _sym_ plus the name at the i-th table entry, _string_ plus the name at
            // its name address, and the plain name at its slot.
            if (table != nullptr)
                checkSymbol("_sym_" + import.name, table->addr + kEntrySize * import.index);
            checkSymbol("_string_" + import.name, import.nameAddress);
            checkSymbol(import.name, import.slotAddress);
        }
        if (const Section* exports = image_.section(".export_table"))
            checkSymbol("_sym_AppMain", exports->addr);
        if (const Section* strings = image_.section(".export_string"))
            checkSymbol("_string_AppMain", strings->addr);
        checkSymbol("AppMain", image_.appMain);
        // _fbss and _end must bracket .bss exactly.
        if (const Section* bss = image_.section(".bss")) {
            checkSymbol("_fbss", bss->addr);
            checkSymbol("_end", bss->addr + bss->size);
        }
    }

    bool inText(uint32_t address) const {
        const Section* text = image_.section(".text");
        // Subtracting before comparing avoids overflow in addr plus size; an empty or missing
        // .text contains no address.
        return text != nullptr && address >= text->addr && address - text->addr < text->size;
    }

    const Image& image_;
    std::vector<std::string> problems_;
};

} // namespace

std::vector<std::string> verify(const Image& image) {
    // A fresh Verifier per call; the returned list is empty only when every rule holds.
    return Verifier(image).run();
}

} // namespace modimage
