/*
 * Checks that read turns the test module into an Image with the expected segments, imports in
 * service order, symbols and section info. It also checks that read refuses damaged copies with a
 * telling error. Each refused case starts from a fresh copy of moduleBytes and changes ELF header
 * bytes, a section name or a section header in place. The last test checks that finishHeader
 * rewrites the OS/ABI byte and the header flags to the module's own values.
 */
#include "test_module.h"

#include "modimage/services.h"

#include <cstring>
#include <gtest/gtest.h>

namespace modimage {
namespace {

using test::moduleBytes;
using test::mustRead;

TEST(ReadTest, TheTestModule) {
    REQUIRE_TEST_MODULE();
    Image image = mustRead(moduleBytes());
    ASSERT_EQ(image.segments.size(), 2u);
    EXPECT_EQ(image.segments[0].vaddr, kLoadAddress);
    ASSERT_EQ(image.imports.size(), services().size());
    for (const Import& import : image.imports) {
        EXPECT_EQ(import.name, services()[import.index]);
        // Import slots are 8 bytes apart from the load address in service order, so import 74 sits
        // at kLoadAddress + 592.
        EXPECT_EQ(import.slotAddress, kLoadAddress + 8 * import.index);
    }
    EXPECT_EQ(image.imports[74].name, "malloc");
    EXPECT_EQ(image.appMain, image.symbols.at("AppMain"));
    EXPECT_EQ(image.info.dllMain, image.symbols.at("DLLMain"));
    EXPECT_EQ(image.info.rawSize, image.segments[0].bytes.size());
    EXPECT_EQ(image.info.rawVsize, image.segments[0].memsz);
    EXPECT_EQ(image.info.rawVma, kRawVma);
    EXPECT_EQ(fileBytesAt(image, kLoadAddress, 8),
              (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x8C, 0, 0, 0, 0}));
    // An 8-byte read that starts 4 bytes before the end of the first segment's in-memory size lies
    // beyond its file bytes, so fileBytesAt gives nothing.
    EXPECT_EQ(fileBytesAt(image, kLoadAddress + image.segments[0].memsz - 4, 8), std::nullopt)
        << ".bss has no file bytes";
}

// The ways a file fails to be read as a module at all.
TEST(ReadTest, RefusesWhatIsNoModule) {
    REQUIRE_TEST_MODULE();
    const Image good = mustRead(moduleBytes());
    // Overwrites the last occurrence of name with to, byte for byte, so no offset moves and only
    // that section's name stops matching; to must be no longer than name.
    auto renamed = [&](const char* name, const char* to) {
        std::vector<uint8_t> bytes = moduleBytes();
        std::string text(bytes.begin(), bytes.end());
        size_t at = text.rfind(name); // the section name table comes last
        std::copy(to, to + std::strlen(to), bytes.begin() + static_cast<long>(at));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "shorter than an ELF header"});
    cases.push_back({"text", std::vector<uint8_t>(64, 'x'), "bad magic"});
    auto elf64 = moduleBytes();
    // Byte 4 of the ELF identification is the class, and 2 means 64-bit.
    elf64[4] = 2;
    cases.push_back({"64-bit", elf64, "not an ELF32"});
    auto bigEndian = moduleBytes();
    // Byte 5 is the data encoding, and 2 means big-endian.
    bigEndian[5] = 2;
    cases.push_back({"big-endian", bigEndian, "little-endian"});
    auto x86 = moduleBytes();
    // e_machine starts at offset 18, and 3 is the x86 machine number.
    x86[18] = 3;
    cases.push_back({"x86", x86, "not an ARM image"});
    // Keeps only the first 2000 bytes, so what the headers point at lies past the end of the data.
    cases.push_back({"truncated",
                     std::vector<uint8_t>(moduleBytes().begin(), moduleBytes().begin() + 2000),
                     "truncated"});
    cases.push_back(
        {"no import table", renamed(".import_table", ".import_tabXe"), "no .import_table"});
    cases.push_back(
        {"no import names", renamed(".import_string", ".import_strinX"), "no .import_string"});
    cases.push_back(
        {"no export table", renamed(".export_table", ".export_tabXe"), "no .export_table"});
    cases.push_back(
        {"no section info", renamed(".section_info", ".section_infX"), "no .section_info"});
    auto farName = moduleBytes();
    // Each import entry is two words, and the second locates the name; setting import 5's to 0x10
    // must be caught as out of range.
    test::putWord(farName, good.section(".import_table")->offset + 8 * 5 + 4, 0x10);
    cases.push_back({"name out of range", farName, "out of range"});
    // Section header 0 carrying a table's name and pointing past the file.
    const uint32_t shoff = test::wordAt(moduleBytes(), 32);
    // Finds the header whose sh_offset (+16) is the table's and copies its sh_name into section
    // header 0. It then gives header 0 the chosen sh_offset and sh_size (+20), so whichever header
    // the reader takes for the table must be bounds-checked.
    auto nullSectionAs = [&](const char* table, uint32_t offset, uint32_t size) {
        std::vector<uint8_t> bytes = moduleBytes();
        for (size_t at = shoff; at + 40 <= bytes.size(); at += 40)
            if (test::wordAt(bytes, at + 16) == good.section(table)->offset)
                test::putWord(bytes, shoff, test::wordAt(bytes, at)); // its name
        test::putWord(bytes, shoff + 16, offset);
        test::putWord(bytes, shoff + 20, size);
        return bytes;
    };
    cases.push_back({"section 0 named as the import table, past the end",
                     nullSectionAs(".import_table", 0xFFFFFF00, 16),
                     "truncated: section .import_table lies beyond the end of the file"});
    // Offset 0 with a size of 0xFFFFFFF0 starts inside the file but runs far past it.
    cases.push_back({"section 0 named as the section info, larger than the file",
                     nullSectionAs(".section_info", 0, 0xFFFFFFF0),
                     "truncated: section .section_info lies beyond the end of the file"});
    auto noAppMain = moduleBytes();
    // Changes the first byte of the export names, which this case takes to be the start of
    // AppMain's name.
    noAppMain[test::fileOffsetOf(good, good.section(".export_string")->addr)] = 'B';
    cases.push_back({"no AppMain", noAppMain, "does not publish AppMain"});

    for (const Case& c : cases) {
        std::string error;
        // Every case must fail, and its error must contain the case's message as a substring.
        EXPECT_FALSE(read(c.bytes, error).has_value()) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ReadTest, FinishHeaderSetsOsAbiAndFlags) {
    REQUIRE_TEST_MODULE();
    auto bytes = moduleBytes();
    // Byte 7 is the OS/ABI byte and offset 36 holds the header flags; finishHeader must set both
    // back to the module's own values.
    bytes[7] = 0;
    test::putWord(bytes, 36, 0x05000200);
    std::string error;
    ASSERT_TRUE(finishHeader(bytes, error)) << error;
    EXPECT_EQ(bytes, moduleBytes());
    std::vector<uint8_t> notElf(80, 0);
    // 80 zero bytes lack the ELF magic, so finishHeader refuses them.
    EXPECT_FALSE(finishHeader(notElf, error));
}

} // namespace
} // namespace modimage
