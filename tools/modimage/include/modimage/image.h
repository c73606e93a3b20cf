// A module image as the console's loader sees it: loadable segments, the import
// and export tables, the section information, plus what the inspector reports.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace modimage {

constexpr uint32_t kLoadAddress = 0x13800000;
constexpr uint32_t kRawVma = 0x27000000;
constexpr uint8_t kOsAbi = 97;
constexpr uint32_t kHeaderFlags = 0x202;
constexpr uint32_t kSlotSize = 8;
constexpr uint32_t kSlotFirstWord = 0x8C000001;
constexpr uint32_t kEntrySize = 8; // a SYMBOLENTRY: address, name address

struct Header {
    uint8_t osAbi = 0;
    uint16_t type = 0;
    uint16_t machine = 0;
    uint32_t entry = 0;
    uint32_t flags = 0;
};

struct ProgramHeader {
    uint32_t type = 0, offset = 0, vaddr = 0, filesz = 0, memsz = 0, flags = 0, align = 0;
};

struct Segment { // PT_LOAD, file bytes (filesz)
    uint32_t vaddr = 0, memsz = 0, flags = 0;
    std::vector<uint8_t> bytes;
    uint32_t offset = 0, align = 0;
};

struct Section {
    std::string name;
    uint32_t type = 0, flags = 0, addr = 0, offset = 0, size = 0, link = 0, align = 0;
    bool allocated() const { return (flags & 0x2) != 0; }
    bool inFile() const { return type != 8; } // SHT_NOBITS occupies no file bytes
};

struct Import {
    uint32_t index = 0;
    std::string name;
    uint32_t slotAddress = 0;
    uint32_t nameAddress = 0;
};

struct Export {
    std::string name;
    uint32_t address = 0;
    uint32_t nameAddress = 0;
};

struct SectionInfo {
    uint32_t rawSize = 0, dllMain = 0, rawVma = 0, rawVsize = 0;
};

struct Image {
    std::vector<Segment> segments; // loadable segments in file order
    std::vector<Import> imports;   // import table order
    uint32_t appMain = 0;          // from the export table
    SectionInfo info;

    Header header;
    std::vector<ProgramHeader> programHeaders; // every program header, loadable or not
    std::vector<Section> sections;             // section header order
    std::vector<Export> exports;               // export table order
    std::map<std::string, uint32_t> symbols;   // from .symtab when the image keeps one

    const Section* section(const std::string& name) const;
};

// Reads an image; std::nullopt with a one-line message when it cannot be read as a module
// (not ELF32 ARM LE, truncated, missing .import_table/.import_string/.export_table/.section_info,
// names out of range...).
std::optional<Image> read(const std::vector<uint8_t>& file, std::string& error);

// Every format rule the image breaks, one clear message each; empty when it is valid.
std::vector<std::string> verify(const Image& image);

// The loaded bytes at [address, address + size) as the file holds them, or nullopt when some
// of them lie outside the file bytes of every loadable segment.
std::optional<std::vector<uint8_t>> fileBytesAt(const Image& image, uint32_t address,
                                                uint32_t size);

// Sets the header fields the linker cannot: the OS/ABI byte and the flags. False with a
// message when the file is not an ELF32 image.
bool finishHeader(std::vector<uint8_t>& file, std::string& error);

} // namespace modimage
