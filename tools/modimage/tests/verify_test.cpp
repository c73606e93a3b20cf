/*
 * Checks that verify finds nothing wrong in the test module. It then breaks one rule at a time in
 * a fresh copy of the module's bytes and expects a problem that mentions it. Each broken copy must
 * still pass read, so the fault reaches verify rather than stopping at the reader.
 */
#include "test_module.h"

#include <functional>
#include <gtest/gtest.h>

namespace modimage {
namespace {

using test::fileOffsetOf;
using test::moduleBytes;
using test::mustRead;
using test::putWord;
using test::wordAt;

TEST(VerifyTest, TheTestModuleIsValid) {
    REQUIRE_TEST_MODULE();
    // Each problem becomes its own failure, so all of them show at once.
    auto problems = verify(mustRead(moduleBytes()));
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
}

// True when any problem contains text as a substring, so a case can match a stable prefix of the
// message.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const std::string& p : problems)
        if (p.find(text) != std::string::npos)
            return true;
    return false;
}

// Images broken on purpose, one rule each, and what the inspector says.
TEST(VerifyTest, ReportsEachBrokenRule) {
    REQUIRE_TEST_MODULE();
    const Image good = mustRead(moduleBytes());
    const size_t table = good.section(".import_table")->offset;
    const size_t info = good.section(".section_info")->offset;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> breakIt;
        const char* message;
    };
    const Case cases[] = {
        {"OS/ABI byte", [](auto& b) { b[7] = 0; }, "OS/ABI byte is 0, expected 97"},
        {"header flags", [](auto& b) { putWord(b, 36, 0x05000200); }, "header flags"},
        {"ELF type", [](auto& b) { b[16] = 3; }, "ELF type is 3"},
        {"slot out of order",
         [&](auto& b) {
             // Swaps the slot words of entries 3 and 4, so import 3 claims load address + 0x20
             // where its index asks for 3 × 8 = 0x18.
             uint32_t third = wordAt(b, table + 8 * 3);
             putWord(b, table + 8 * 3, wordAt(b, table + 8 * 4));
             putWord(b, table + 8 * 4, third);
         },
         "import 3 (OSTaskQuery): slot at 0x13800020, expected 0x13800018"},
        {"entries swapped",
         [&](auto& b) {
             // Swaps both words of entries 0 and 1, slot and name, so each entry is consistent
             // with itself but stands at the other's index.
             for (size_t word = 0; word < 2; ++word) {
                 uint32_t first = wordAt(b, table + 4 * word);
                 putWord(b, table + 4 * word, wordAt(b, table + 8 + 4 * word));
                 putWord(b, table + 8 + 4 * word, first);
             }
         },
         "import 0 is __to_unicode_le, expected stricmp"},
        {"slot contents",
         [&](auto& b) { putWord(b, fileOffsetOf(good, kLoadAddress + 16), 0xE12FFF1E); },
         "import 2 (__to_locale_ansi): the slot does not hold 0x8C000001, 0"},
        {"name without zero padding",
         // OSTaskDel, 9 letters and its zero, then two bytes of padding
         [&](auto& b) { b[fileOffsetOf(good, good.imports[7].nameAddress) + 10] = 'x'; },
         "import 7 (OSTaskDel): the name is not padded"},
        {"names not back to back",
         [&](auto& b) {
             // OSTaskDel's 12 bytes start with a zero, and its entry points one byte on
             size_t name = fileOffsetOf(good, good.imports[7].nameAddress);
             // Eleven bytes: a zero, 9 letters and the literal's closing zero, which shifts the
             // name one byte on inside its 12.
             std::copy_n("\0OSTaskDel", 11, b.begin() + static_cast<long>(name));
             // Moves the entry's name word one byte on to follow the name, so it still reads
             // OSTaskDel but no longer starts where the previous name ended.
             putWord(b, table + 8 * 7 + 4, wordAt(b, table + 8 * 7 + 4) + 1);
         },
         "import 7 (OSTaskDel): name at 0x"},
        {"section info word 0", [&](auto& b) { putWord(b, info, wordAt(b, info) + 8); },
         "section info word 0 (raw size)"},
        {"section info word 1", [&](auto& b) { putWord(b, info + 4, 0x13800000); },
         "section info word 1"},
        {"section info word 2", [&](auto& b) { putWord(b, info + 8, kLoadAddress); },
         "section info word 2 is 0x13800000, expected 0x27000000"},
        {"section info word 3", [&](auto& b) { putWord(b, info + 12, 0); },
         "section info word 3 (in-memory size)"},
        {"segment flags", [](auto& b) { putWord(b, wordAt(b, 28) + 24, 5); },
         "the first segment's flags are 5"},
        {"load address", [](auto& b) { putWord(b, wordAt(b, 28) + 8, 0x13900000); },
         "the first segment is at 0x13900000"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = moduleBytes();
        c.breakIt(bytes);
        std::string error;
        auto image = read(bytes, error);
        // ASSERT stops the test at the first case whose damage the reader itself rejects.
        ASSERT_TRUE(image.has_value()) << c.what << ": " << error;
        auto problems = verify(*image);
        EXPECT_TRUE(mentions(problems, c.message))
            << c.what << ": " << ::testing::PrintToString(problems);
    }
}

} // namespace
} // namespace modimage
