// The test module the console tree links, and ways to break it on purpose.
#pragma once

#include "modimage/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace modimage::test {

// The test module's bytes; empty when the console tree has not built it.
const std::vector<uint8_t>& moduleBytes();

// Reads an image that must be readable.
Image mustRead(const std::vector<uint8_t>& bytes);

// File offset of an address in the image's loadable segments.
size_t fileOffsetOf(const Image& image, uint32_t address);

void putWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t offset);

} // namespace modimage::test

#define REQUIRE_TEST_MODULE()                                                                      \
    if (modimage::test::moduleBytes().empty())                                                     \
    GTEST_SKIP() << "the console tree has not built " TEST_MODULE
