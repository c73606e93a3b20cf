// The few ELF32 constants the module format involves.
#pragma once

#include <cstdint>

namespace modimage::elf {

// Fixed ELF32 record sizes for the file header, one program header, one section header and one
// symbol; the reader rejects tables whose declared entry size differs.
constexpr uint32_t kHeaderSize = 52;
constexpr uint32_t kProgramHeaderSize = 32;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kSymbolSize = 16;

constexpr uint8_t kClass32 = 1;
constexpr uint8_t kLittleEndian = 2 - 1;
constexpr uint16_t kMachineArm = 40;
constexpr uint16_t kTypeExec = 2;

// Offsets within the ELF header of the OS/ABI byte and the flags word, which modpost rewrites.
constexpr int kOsAbiOffset = 7;
constexpr int kFlagsOffset = 36;

constexpr uint32_t kPtLoad = 1, kPtDynamic = 2, kPtInterp = 3;
constexpr uint32_t kPfX = 1, kPfW = 2, kPfR = 4;

constexpr uint32_t kShtSymtab = 2, kShtRela = 4, kShtDynamic = 6, kShtNobits = 8, kShtRel = 9;

} // namespace modimage::elf
