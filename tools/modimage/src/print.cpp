/*
 * Formats a decoded module image as text for modinspect. printImage writes the header, the
 * loadable segments, the allocated sections, the import and export tables and the four
 * section-information words, in that order. printSizes writes a single summary line taken from the
 * first segment. Addresses and words go through Hex, which leaves the stream's format flags and
 * fill as later output expects them.
 */
#include "print.h"

#include "bytes.h"

#include <iomanip>

namespace modimage {
namespace {

struct Hex {
    uint32_t value;
};

// Prints 0x and eight upper-case digits, e.g. 255 becomes 0x000000FF.
std::ostream& operator<<(std::ostream& out, Hex h) {
    auto flags = out.flags();
    out << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << h.value;
    // flags() restores the base and case but not the fill character, which is a separate stream
    // setting, so the fill is reset to a space for later setw padding.
    out.flags(flags);
    out << std::setfill(' ');
    return out;
}

std::string segmentFlags(uint32_t flags) {
    std::string text;
    // Bits 4, 2 and 1 are the ELF read, write and execute flags; e.g. 5 prints R-X.
    text += (flags & 4) ? 'R' : '-';
    text += (flags & 2) ? 'W' : '-';
    text += (flags & 1) ? 'X' : '-';
    return text;
}

void printHeader(std::ostream& out, const Header& h) {
    out << "Header: type " << h.type << ", machine " << h.machine << ", OS/ABI " << int{h.osAbi}
        << ", flags " << Hex{h.flags} << ", entry " << Hex{h.entry} << "\n";
}

void printSegments(std::ostream& out, const Image& image) {
    out << "Segments:\n";
    for (const Segment& s : image.segments)
        out << "  LOAD " << Hex{s.vaddr} << " file " << std::setw(8) << s.bytes.size() << " memory "
            << std::setw(8) << s.memsz << " " << segmentFlags(s.flags) << "\n";
}

void printSections(std::ostream& out, const Image& image) {
    out << "Sections:\n";
    for (const Section& s : image.sections)
        if (s.allocated())
            out << "  " << std::left << std::setw(16) << s.name << std::right << Hex{s.addr} << " "
                << std::setw(8) << s.size << (s.inFile() ? "" : " (no file bytes)") << "\n";
}

void printImports(std::ostream& out, const Image& image) {
    out << "Imports (index, slot, slot words, name at, name):\n";
    for (const Import& i : image.imports) {
        // The two slot words come from segment file bytes; a slot outside them gets a placeholder.
        auto bytes = fileBytesAt(image, i.slotAddress, kSlotSize);
        out << "  " << std::setw(3) << i.index << " " << Hex{i.slotAddress} << " ";
        if (bytes)
            out << Hex{*ByteView(*bytes).u32(0)} << " " << Hex{*ByteView(*bytes).u32(4)};
        else
            out << "(outside the image)    ";
        out << " " << Hex{i.nameAddress} << " " << i.name << "\n";
    }
}

void printExports(std::ostream& out, const Image& image) {
    out << "Exports:\n";
    for (const Export& e : image.exports)
        out << "  " << Hex{e.address} << " " << Hex{e.nameAddress} << " " << e.name << "\n";
}

void printInfo(std::ostream& out, const SectionInfo& info) {
    out << "Section information:\n"
        << "  raw size     " << Hex{info.rawSize} << "\n"
        << "  DLLMain      " << Hex{info.dllMain} << "\n"
        << "  raw VMA      " << Hex{info.rawVma} << "\n"
        << "  memory size  " << Hex{info.rawVsize} << "\n";
}

} // namespace

void printImage(std::ostream& out, const Image& image) {
    printHeader(out, image.header);
    printSegments(out, image);
    printSections(out, image);
    printImports(out, image);
    printExports(out, image);
    printInfo(out, image.info);
}

void printSizes(std::ostream& out, const std::string& path, const Image& image) {
    // Sizes come from the first loadable segment only: its file bytes give the raw size and memsz
    // the in-memory size; without segments both are zero.
    uint32_t raw = image.segments.empty() ? 0 : image.segments[0].bytes.size();
    uint32_t memory = image.segments.empty() ? 0 : image.segments[0].memsz;
    out << path << ": raw image " << raw << " bytes (" << Hex{raw} << "), in memory " << memory
        << " bytes (" << Hex{memory} << ")\n";
}

} // namespace modimage
