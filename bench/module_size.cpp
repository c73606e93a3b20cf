/*
 * Reads the whole image into memory, checks the ELF magic and the 32-bit class, and then walks the
 * program headers for the first PT_LOAD segment. It returns nothing when the file is unreadable or
 * too short, is not 32-bit ELF, has a header running past the end, or has no loadable segment.
 */
#include "module_size.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

std::optional<ModuleSize> moduleSize(const std::filesystem::path& image) {
    std::ifstream in(image, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    Elf32_Ehdr header;
    if (bytes.size() < sizeof header)
        return std::nullopt;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS32)
        return std::nullopt;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        const size_t at = header.e_phoff + size_t{i} * header.e_phentsize;
        Elf32_Phdr segment;
        // Each header's bounds are checked before copying, so a bad e_phoff or e_phentsize cannot
        // read past the buffer.
        if (at + sizeof segment > bytes.size())
            return std::nullopt;
        std::memcpy(&segment, bytes.data() + at, sizeof segment);
        if (segment.p_type == PT_LOAD)
            return ModuleSize{segment.p_filesz, segment.p_memsz};
    }
    return std::nullopt;
}
