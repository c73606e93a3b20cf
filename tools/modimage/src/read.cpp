// Reading an image never trusts an offset, a count or an address: every field
// that leads elsewhere is checked against the file before it is followed.
#include "bytes.h"
#include "elf.h"
#include "modimage/image.h"

namespace modimage {
namespace {

// Fixed-width lower-case form for error messages, e.g. 0x1A becomes 0x0000001a.
std::string hex(uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        text += digits[(value >> shift) & 0xF];
    return text;
}

// Decodes an image in one pass: run calls the readers in order, each fills image_, and the first
// failure leaves its message in error_ and stops the rest. run moves image_ out, so a Reader
// serves a single run.
class Reader {
  public:
    explicit Reader(const std::vector<uint8_t>& file) : file_(file) {}

    std::optional<Image> run(std::string& error) {
        // The order is needed: the header check guarantees the 52 bytes the table offsets are read
        // from, sections must exist before tables are found by name, and segments before names are
        // resolved through addresses.
        if (!readHeader() || !readProgramHeaders() || !readSections() || !readImports() ||
            !readExports() || !readSectionInfo()) {
            error = error_;
            return std::nullopt;
        }
        // Symbols are read only after everything else succeeded and can never fail the read.
        readSymbols();
        return std::move(image_);
    }

  private:
    // Always returns false so checks can write return fail(...); a later call overwrites the
    // message.
    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }

    bool readHeader() {
        if (file_.size() < elf::kHeaderSize)
            return fail("not an ELF image: the file is shorter than an ELF header");
        // The first four bytes must be the ELF magic, compared as one little-endian word.
        if (*file_.u32(0) != 0x464C457F)
            return fail("not an ELF image: bad magic number");
        if (*file_.u8(4) != elf::kClass32)
            return fail("not an ELF32 image");
        if (*file_.u8(5) != elf::kLittleEndian)
            return fail("not a little-endian image");
        // Fields sit at their ELF32 header offsets: type at 16, machine at 18, entry at 24.
        Header& h = image_.header;
        h.osAbi = *file_.u8(elf::kOsAbiOffset);
        h.type = *file_.u16(16);
        h.machine = *file_.u16(18);
        h.entry = *file_.u32(24);
        h.flags = *file_.u32(elf::kFlagsOffset);
        if (h.machine != elf::kMachineArm)
            return fail("not an ARM image: machine " + std::to_string(h.machine));
        return true;
    }

    bool readProgramHeaders() {
        // Program header offset at 28, entry size at 42 and count at 44, all inside the header
        // whose size readHeader checked.
        uint32_t offset = *file_.u32(28);
        uint16_t entrySize = *file_.u16(42);
        uint16_t count = *file_.u16(44);
        if (count == 0)
            return fail("the image has no program headers");
        if (entrySize != elf::kProgramHeaderSize)
            return fail("program header size " + std::to_string(entrySize) + ", expected 32");
        // The count times the entry size is computed in 64 bits so the range test cannot wrap.
        if (!file_.contains(offset, uint64_t{count} * entrySize))
            return fail("truncated: the program headers lie beyond the end of the file");
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t at = offset + uint64_t{i} * entrySize;
            ProgramHeader p;
            p.type = *file_.u32(at);
            p.offset = *file_.u32(at + 4);
            p.vaddr = *file_.u32(at + 8);
            p.filesz = *file_.u32(at + 16);
            p.memsz = *file_.u32(at + 20);
            p.flags = *file_.u32(at + 24);
            p.align = *file_.u32(at + 28);
            // Every program header is kept for verify's dynamic-linking check, but only load
            // headers become segments.
            image_.programHeaders.push_back(p);
            if (p.type == elf::kPtLoad && !addSegment(i, p))
                return false;
        }
        if (image_.segments.empty())
            return fail("the image has no loadable segment");
        return true;
    }

    bool addSegment(uint32_t index, const ProgramHeader& p) {
        // Segments are named by program header index, so non-load headers leave gaps in the
        // numbering.
        std::string name = "segment " + std::to_string(index);
        if (!file_.contains(p.offset, p.filesz))
            return fail("truncated: " + name + " lies beyond the end of the file");
        // Bytes between filesz and memsz are zero fill and are not stored in Segment::bytes.
        if (p.filesz > p.memsz)
            return fail(name + " holds more file bytes than memory bytes");
        // E.g. vaddr 0xFFFFF000 with memsz 0x2000 ends at 0x100001000 and is refused; ending
        // exactly at 2^32 is allowed.
        if (uint64_t{p.vaddr} + p.memsz > 0x100000000ull)
            return fail(name + " wraps around the end of the address space");
        Segment s;
        s.vaddr = p.vaddr;
        s.memsz = p.memsz;
        s.flags = p.flags;
        s.offset = p.offset;
        s.align = p.align;
        // Only the file bytes are copied; memsz keeps the full in-memory size.
        s.bytes = file_.slice(p.offset, p.filesz);
        image_.segments.push_back(std::move(s));
        return true;
    }

    bool readSections() {
        // Section header offset at 32, entry size at 46, count at 48 and name table index at 50.
        uint32_t offset = *file_.u32(32);
        uint16_t entrySize = *file_.u16(46);
        uint16_t count = *file_.u16(48);
        uint16_t namesIndex = *file_.u16(50);
        if (count == 0)
            return fail("the image has no section headers");
        if (entrySize != elf::kSectionHeaderSize)
            return fail("section header size " + std::to_string(entrySize) + ", expected 40");
        if (!file_.contains(offset, uint64_t{count} * entrySize))
            return fail("truncated: the section headers lie beyond the end of the file");
        if (namesIndex >= count)
            return fail("the section name table index is out of range");
        // The name table is located through its own header's offset (16) and size (20), whatever
        // its type.
        uint64_t namesAt = offset + uint64_t{namesIndex} * entrySize;
        uint32_t namesOffset = *file_.u32(namesAt + 16);
        uint32_t namesSize = *file_.u32(namesAt + 20);
        if (!file_.contains(namesOffset, namesSize))
            return fail("truncated: the section name table lies beyond the end of the file");
        // Names are read from a copy of the name table, so a name offset past its end fails rather
        // than running into other file data.
        std::vector<uint8_t> nameBytes = file_.slice(namesOffset, namesSize);
        ByteView nameView(nameBytes);
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t at = offset + uint64_t{i} * entrySize;
            Section s;
            auto name = nameView.text(*file_.u32(at));
            if (!name)
                return fail("section " + std::to_string(i) + ": name out of range");
            s.name = *name;
            s.type = *file_.u32(at + 4);
            s.flags = *file_.u32(at + 8);
            s.addr = *file_.u32(at + 12);
            s.offset = *file_.u32(at + 16);
            s.size = *file_.u32(at + 20);
            s.link = *file_.u32(at + 24);
            // Offset 28 (entry size) is not kept, hence the jump to 32 for the alignment.
            s.align = *file_.u32(at + 32);
            // Section 0 too: its name may be any table's, and the tables are
            // found by name.
            if (s.inFile() && !file_.contains(s.offset, s.size))
                return fail("truncated: section " + s.name + " lies beyond the end of the file");
            image_.sections.push_back(std::move(s));
        }
        return true;
    }

    // Finds a table section by name and demands file bytes; on either failure it records the
    // message and returns nullptr so the caller can return false.
    const Section* required(const std::string& name) {
        const Section* s = image_.section(name);
        if (s == nullptr)
            fail("the image has no " + name + " section");
        else if (!s->inFile())
            fail("section " + name + " holds no bytes in the file");
        return s != nullptr && s->inFile() ? s : nullptr;
    }

    // Searches segments in order and only their file bytes, so an address in a segment's
    // zero-filled tail is not found.
    std::optional<std::string> nameAt(uint32_t address) {
        for (const Segment& s : image_.segments) {
            if (address >= s.vaddr && address - s.vaddr < s.bytes.size())
                return ByteView(s.bytes).text(address - s.vaddr);
        }
        return std::nullopt;
    }

    // Reads the SYMBOLENTRY records of a table section: address and name of each.
    bool readEntries(const Section& table, std::vector<Export>& entries) {
        // E.g. a 24-byte table gives three entries at offsets 0, 8 and 16; a 20-byte table is
        // rejected.
        if (table.size % kEntrySize != 0)
            return fail("section " + table.name + " is not a whole number of 8-byte entries");
        for (uint32_t i = 0; i < table.size / kEntrySize; ++i) {
            // Word 0 is an address and word 1 the address of the name, which nameAt looks up in
            // the loaded segments rather than in a string section.
            uint64_t at = uint64_t{table.offset} + i * kEntrySize;
            Export e;
            e.address = *file_.u32(at);
            e.nameAddress = *file_.u32(at + 4);
            auto name = nameAt(e.nameAddress);
            if (!name)
                return fail(table.name + " entry " + std::to_string(i) + ": name address " +
                            hex(e.nameAddress) + " is out of range or unterminated");
            e.name = *name;
            entries.push_back(std::move(e));
        }
        return true;
    }

    bool readImports() {
        const Section* table = required(".import_table");
        // .import_string only has to exist with file bytes here; the names themselves are resolved
        // through the segments.
        if (table == nullptr || required(".import_string") == nullptr)
            return false;
        std::vector<Export> entries;
        if (!readEntries(*table, entries))
            return false;
        // Imports are numbered by table position, and each entry's address word becomes the slot
        // address verify checks against that number.
        for (uint32_t i = 0; i < entries.size(); ++i)
            image_.imports.push_back(
                Import{i, entries[i].name, entries[i].address, entries[i].nameAddress});
        return true;
    }

    bool readExports() {
        const Section* table = required(".export_table");
        if (table == nullptr || !readEntries(*table, image_.exports))
            return false;
        for (const Export& e : image_.exports) {
            // The first AppMain entry is used; every entry stays in exports so verify can count
            // them.
            if (e.name == "AppMain") {
                image_.appMain = e.address;
                return true;
            }
        }
        return fail("the export table does not publish AppMain");
    }

    bool readSectionInfo() {
        const Section* s = required(".section_info");
        if (s == nullptr)
            return false;
        // Four words are needed here, while verify requires exactly 16 bytes; the range lies in
        // the file because readSections checked every section with file bytes.
        if (s->size < 16)
            return fail("section .section_info is shorter than four words");
        SectionInfo& info = image_.info;
        info.rawSize = *file_.u32(s->offset);
        info.dllMain = *file_.u32(uint64_t{s->offset} + 4);
        info.rawVma = *file_.u32(uint64_t{s->offset} + 8);
        info.rawVsize = *file_.u32(uint64_t{s->offset} + 12);
        return true;
    }

    // Symbols only serve the inspector's cross-checks, so a damaged table is skipped.
    void readSymbols() {
        const Section* symtab = nullptr;
        // The last symbol table section wins when there are several.
        for (const Section& s : image_.sections)
            if (s.type == elf::kShtSymtab)
                symtab = &s;
        if (symtab == nullptr)
            return;
        uint32_t link = symtab->link;
        // The link names the string table; a bad link, or a string table without file bytes, drops
        // all symbols without an error.
        if (link >= image_.sections.size() || !image_.sections[link].inFile())
            return;
        const Section& strings = image_.sections[link];
        std::vector<uint8_t> stringBytes = file_.slice(strings.offset, strings.size);
        ByteView stringView(stringBytes);
        // Index 0 is the reserved null symbol; a trailing partial record is dropped by the
        // division.
        for (uint32_t i = 1; i < symtab->size / elf::kSymbolSize; ++i) {
            uint64_t at = uint64_t{symtab->offset} + uint64_t{i} * elf::kSymbolSize;
            // The name offset at 0 points into the linked string table; unnamed or unreadable
            // entries are skipped.
            auto name = stringView.text(*file_.u32(at));
            if (!name || name->empty())
                continue;
            // The high nibble of the info byte at 12 is the binding; 0 is local.
            uint8_t binding = *file_.u8(at + 12) >> 4;
            // The value at offset 4 is stored for the first symbol of a name; e.g. a local foo at
            // 0x10 then a global foo at 0x20 leaves 0x20, while two locals keep the first.
            auto [it, added] = image_.symbols.emplace(*name, *file_.u32(at + 4));
            if (!added && binding != 0) // a global wins over a local of the same name
                it->second = *file_.u32(at + 4);
        }
    }

    ByteView file_;
    // Filled step by step by the readers and moved out by run.
    Image image_;
    // Message of the most recent fail, copied out by run.
    std::string error_;
};

} // namespace

// Returns the first section with the name; the pointer points into sections and lasts while that
// vector is unchanged.
const Section* Image::section(const std::string& name) const {
    for (const Section& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::optional<Image> read(const std::vector<uint8_t>& file, std::string& error) {
    // A fresh Reader per call, so no state carries over between files.
    return Reader(file).run(error);
}

std::optional<std::vector<uint8_t>> fileBytesAt(const Image& image, uint32_t address,
                                                uint32_t size) {
    for (const Segment& s : image.segments) {
        // The whole range must lie in one segment's file bytes; a range running into zero fill or
        // across two segments yields nullopt.
        if (address >= s.vaddr && ByteView(s.bytes).contains(address - s.vaddr, size))
            return ByteView(s.bytes).slice(address - s.vaddr, size);
    }
    return std::nullopt;
}

} // namespace modimage
