/*
 * Tests the frontend's mapping between button names and bit positions of the 32-bit key status
 * word. buttonBit and buttonName must be inverses over exactly the twelve listed buttons. keyBit
 * also reads BITn for any bit. describeButtons turns a status word into names in bit order that
 * keyBit can read back.
 */
#include "vandro/frontend/buttons.h"

#include <gtest/gtest.h>

using namespace vandro::frontend;

// The wiring the guest's key table depends on.
TEST(Buttons, NamesMatchTheFirmwaresKeyStatusBits) {
    const struct {
        const char* name;
        unsigned bit;
    } wiring[] = {{"START", 7}, {"B", 12},    {"SELECT", 14}, {"X", 16}, {"L", 17}, {"RIGHT", 18},
                  {"UP", 20},   {"DOWN", 27}, {"LEFT", 28},   {"Y", 29}, {"R", 30}, {"A", 31}};
    for (const auto& w : wiring) {
        // Each entry is checked in both directions, and the size check shows no further named
        // buttons exist.
        EXPECT_EQ(buttonBit(w.name), w.bit) << w.name;
        EXPECT_EQ(buttonName(w.bit), w.name) << w.bit;
    }
    EXPECT_EQ(allButtons().size(), std::size(wiring));
}

TEST(Buttons, NamesAreReadInAnyCase) {
    EXPECT_EQ(buttonBit("start"), 7u);
    EXPECT_EQ(buttonBit("Select"), 14u);
    EXPECT_EQ(buttonBit("a"), 31u);
}

TEST(Buttons, UnknownNamesAndBitsAreRefused) {
    // Only an exact name matches: a prefix, extra letters, a trailing space or QUIT is refused.
    for (const char* name : {"", "Q", "STARTX", "ST", "QUIT", "A "})
        EXPECT_FALSE(buttonBit(name)) << '"' << name << '"';
    // Bit 0 has no button name and 32 is out of range, so both give an empty string.
    EXPECT_EQ(buttonName(0), "");
    EXPECT_EQ(buttonName(32), "");
}

TEST(Buttons, RawBitsAreNamedBitN) {
    const struct {
        const char* name;
        std::optional<unsigned> bit;
    } cases[] = {
        {"BIT0", 0u},
        {"bit31", 31u},
        {"Bit7", 7u},
        {"A", 31u},
        {"BIT32", std::nullopt},
        {"BIT", std::nullopt},
        {"BIT01", std::nullopt},
        {"BIT-1", std::nullopt},
        {"BIT100", std::nullopt},
        {"BITX", std::nullopt},
    };
    // BITn takes decimal 0–31 with no sign or leading zero. A button name such as A is accepted by
    // keyBit as well.
    for (const auto& c : cases)
        EXPECT_EQ(keyBit(c.name), c.bit) << c.name;
}

TEST(Buttons, DescriptionListsHeldKeysByBit) {
    EXPECT_EQ(describeButtons(0), "");
    // Names come out in ascending bit order, START (7), UP (20), A (31), whatever order the bits
    // were set in.
    EXPECT_EQ(describeButtons((1u << 31) | (1u << 7) | (1u << 20)), "START UP A");
    EXPECT_EQ(describeButtons(1u | (1u << 12) | (1u << 26)), "BIT0 B BIT26");
    // A single bit round-trips whether it has a button name or falls back to BITn.
    for (unsigned bit = 0; bit < 32; ++bit)
        EXPECT_EQ(keyBit(describeButtons(1u << bit)), bit);
}
