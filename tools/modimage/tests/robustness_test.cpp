// Broken images never crash the reader or the verifier, nor make them read
// outside the file (the tests run under AddressSanitizer).
#include "test_module.h"

#include <gtest/gtest.h>
#include <random>

namespace modimage {
namespace {

// Passes when nothing crashes or reads out of bounds. A readable image is verified and each import
// slot is fetched, with the results ignored; an unreadable one must carry an error message.
void readAndVerify(const std::vector<uint8_t>& bytes) {
    std::string error;
    auto image = read(bytes, error);
    if (image) {
        verify(*image);
        for (const Import& i : image->imports)
            fileBytesAt(*image, i.slotAddress, kSlotSize);
    } else {
        EXPECT_FALSE(error.empty());
    }
}

TEST(RobustnessTest, EveryTruncation) {
    REQUIRE_TEST_MODULE();
    const auto& module = test::moduleBytes();
    // Tries every length below 256, then steps of 61 (256, 317, 378, ...), which keeps the run
    // short while still cutting through the later sections.
    for (size_t length = 0; length < module.size(); length += length < 256 ? 1 : 61)
        readAndVerify(std::vector<uint8_t>(module.begin(), module.begin() + long(length)));
}

TEST(RobustnessTest, HeaderFieldsSetToExtremes) {
    REQUIRE_TEST_MODULE();
    const auto& module = test::moduleBytes();
    const Image good = test::mustRead(module);
    // Every word of the ELF header, the program headers and the table sections.
    std::vector<size_t> offsets;
    // The 52-byte ELF32 header and two 32-byte program headers, at every even offset so that
    // halfword fields are hit too.
    for (size_t at = 0; at < 52 + 2 * 32; at += 2)
        offsets.push_back(at);
    for (const char* name : {".export_table", ".import_table", ".section_info"}) {
        const Section* s = good.section(name);
        // At most the first 64 bytes of each table, word by word.
        for (size_t at = s->offset; at < s->offset + std::min<size_t>(s->size, 64); at += 4)
            offsets.push_back(at);
    }
    uint32_t shoff = test::wordAt(module, 32);
    // Every word from the section header table through to the end of the file.
    for (size_t at = shoff; at + 4 <= module.size(); at += 4)
        offsets.push_back(at);
    for (size_t at : offsets) {
        for (uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x13800000u}) {
            auto bytes = module;
            // Stops at the file's end, so a value placed in the last words is written only in
            // part.
            for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
            readAndVerify(bytes);
        }
    }
}

TEST(RobustnessTest, RandomDamage) {
    REQUIRE_TEST_MODULE();
    // A fixed seed damages the same bytes on every run, so a failure can be reproduced.
    std::mt19937 random(20240601);
    const auto& module = test::moduleBytes();
    uint32_t shoff = test::wordAt(module, 32);
    for (int round = 0; round < 3000; ++round) {
        auto bytes = module;
        int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) {
            // Mostly the headers, where damage leads the reader astray.
            size_t at = random() % 2 ? random() % 128 : shoff + random() % (bytes.size() - shoff);
            bytes[at] = static_cast<uint8_t>(random());
        }
        readAndVerify(bytes);
    }
}

} // namespace
} // namespace modimage
