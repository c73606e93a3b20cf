/*
 * Stamps a linked image in place with the module OS/ABI byte and header flags, after checking its
 * size, ELF magic, 32-bit class and little-endian order.
 */
#include "bytes.h"
#include "elf.h"
#include "modimage/image.h"

namespace modimage {

bool finishHeader(std::vector<uint8_t>& file, std::string& error) {
    ByteView view(file);
    if (file.size() < elf::kHeaderSize || *view.u32(0) != 0x464C457F ||
        *view.u8(4) != elf::kClass32 || *view.u8(5) != elf::kLittleEndian) {
        error = "not a little-endian ELF32 image";
        return false;
    }
    file[elf::kOsAbiOffset] = kOsAbi;
    putU32(file, elf::kFlagsOffset, kHeaderFlags);
    return true;
}

} // namespace modimage
