#pragma once
// Numbers as the benchmarks print them.
#include <cstdio>
#include <string>

namespace sim_support {

// 1234567 -> "1,234,567", rounded to a whole number.
inline std::string grouped(double value) {
    std::string digits = std::to_string(static_cast<long long>(value + (value < 0 ? -0.5 : 0.5)));
    const size_t start = digits[0] == '-' ? 1 : 0;
    for (size_t at = digits.size(); at > start + 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// 3.14159, 2 -> "3.14".
inline std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace sim_support
