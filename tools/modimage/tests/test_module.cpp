/*
 * Loads the test module once from the TEST_MODULE path and supplies the helpers the tests use to
 * read it, map addresses to file offsets and patch little-endian words.
 */
#include "test_module.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace modimage::test {

const std::vector<uint8_t>& moduleBytes() {
    // Read on the first call and kept; a missing file gives an empty vector, which
    // REQUIRE_TEST_MODULE turns into a skip.
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(TEST_MODULE, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

Image mustRead(const std::vector<uint8_t>& bytes) {
    std::string error;
    auto image = read(bytes, error);
    EXPECT_TRUE(image.has_value()) << error;
    // A failed read records the failure but returns an empty Image, so the test goes on.
    return image ? *image : Image{};
}

size_t fileOffsetOf(const Image& image, uint32_t address) {
    for (const Segment& s : image.segments)
        if (address >= s.vaddr && address - s.vaddr < s.bytes.size())
            return s.offset + (address - s.vaddr);
    ADD_FAILURE() << "address outside the image";
    return 0;
}

void putWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
    return value;
}

} // namespace modimage::test
