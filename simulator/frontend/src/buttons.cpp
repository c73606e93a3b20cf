/*
 * Translates between button names and their bits in the key-status word through one fixed table.
 * Name lookups compare case-insensitively and bit lookups scan the same table. keyBit falls back
 * to a "BITn" form for any of the 32 bits, and describeButtons walks the bits from low to high, so
 * its text always follows bit order.
 */
#include "vandro/frontend/buttons.h"

#include <cctype>

namespace vandro::frontend {

const std::array<Button, 12>& allButtons() {
    // The firmware's wiring of the pad to the key-status word.
    static constexpr std::array<Button, 12> kButtons{{
        {"START", 7},
        {"B", 12},
        {"SELECT", 14},
        {"X", 16},
        {"L", 17},
        {"RIGHT", 18},
        {"UP", 20},
        {"DOWN", 27},
        {"LEFT", 28},
        {"Y", 29},
        {"R", 30},
        {"A", 31},
    }};
    return kButtons;
}

namespace {

// Upper-cases each byte through unsigned char, since std::toupper is undefined for negative char
// values.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

std::optional<unsigned> buttonBit(std::string_view name) {
    for (const Button& b : allButtons()) {
        if (sameIgnoringCase(b.name, name))
            return b.bit;
    }
    return std::nullopt;
}

std::string_view buttonName(unsigned bit) {
    for (const Button& b : allButtons()) {
        if (b.bit == bit)
            return b.name;
    }
    return {};
}

std::optional<unsigned> keyBit(std::string_view name) {
    if (auto bit = buttonBit(name))
        return bit;
    // Only "BIT" followed by one or two characters gets past here, so the digit loop runs at most
    // twice and cannot overflow.
    if (name.size() < 4 || name.size() > 5 || !sameIgnoringCase(name.substr(0, 3), "BIT"))
        return std::nullopt;
    unsigned bit = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        bit = bit * 10 + static_cast<unsigned>(c - '0');
    }
    // A two-digit number may not start with zero: "BIT7" gives 7, while "BIT07" and "BIT32" are
    // both refused.
    if (bit > 31 || (name.size() == 5 && name[3] == '0'))
        return std::nullopt;
    return bit;
}

std::string describeButtons(uint32_t status) {
    std::string text;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (!(status & (1u << bit)))
            continue;
        if (!text.empty())
            text += ' ';
        const std::string_view name = buttonName(bit);
        // A bit with no button gets its number instead, so status 0x81 reads "BIT0 START".
        text += name.empty() ? "BIT" + std::to_string(bit) : std::string(name);
    }
    return text;
}

} // namespace vandro::frontend
