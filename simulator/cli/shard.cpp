/*
 * Parses the --shard value 'I/N' into a Shard. Anything but two plain decimal numbers with 1 <= I
 * <= N is refused with a UsageError.
 */
#include "shard.h"

#include "options.h"

#include <cctype>

namespace vandro::cli {

namespace {

// A decimal number of at most six digits, or 0 when the text is not one.
unsigned smallNumber(const std::string& text) {
    // Refusing more than six digits keeps the value below 1'000'000 and clear of unsigned
    // overflow. A 0 result also comes from '0' itself, which the caller refuses as well.
    if (text.empty() || text.size() > 6)
        return 0;
    unsigned value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

} // namespace

Shard parseShard(const std::string& text) {
    const size_t slash = text.find('/');
    // With no slash both parts are 0. '2/4/1' fails too, since '4/1' is not all digits.
    const unsigned index = slash == std::string::npos ? 0 : smallNumber(text.substr(0, slash));
    const unsigned count = slash == std::string::npos ? 0 : smallNumber(text.substr(slash + 1));
    if (index == 0 || count == 0 || index > count)
        throw UsageError("--shard wants I/N, this run's share of N (1 <= I <= N), e.g. 2/4; not '" +
                         text + "'");
    return Shard{index, count};
}

} // namespace vandro::cli
