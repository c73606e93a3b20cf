/*
 * Renders a printf-style format string that lives in guest memory, taking arguments from a
 * FormatArgs source. formatGuest walks the format byte by byte and parses each directive into a
 * Spec. convert then formats it through integer, text or print, which call the host's snprintf
 * with a directive rebuilt by hostFormat. Arguments are read as 32-bit words, or as 64-bit double
 * words for long long, intmax_t and floating values; the VariadicArgs overload feeds a call's
 * arguments in through CallArgs.
 */
#include "vandro/sim/guest_format.h"

#include "vandro/sim/guest_memory.h"
#include "vandro/sim/service_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vandro::sim {

namespace {

// kTextLimit caps both the whole output and any %s that has no precision.
constexpr size_t kTextLimit = 65536;
// A module's typo in a width or precision should not fill the terminal.
constexpr int kFieldLimit = 4096;

int withDigit(int value, char digit) {
    // An unset field (-1) counts as 0 before the first digit, so "12" gives 1 and then 12, and no
    // value goes past kFieldLimit.
    return std::min((value < 0 ? 0 : value) * 10 + (digit - '0'), kFieldLimit);
}

int fieldOf(int32_t value) {
    // The magnitude is taken in 64 bits, so INT32_MIN does not overflow before the cap.
    return static_cast<int>(std::min<int64_t>(value < 0 ? -int64_t{value} : value, kFieldLimit));
}

struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length; // "", "h", "hh", "l", "ll", "j", "z", "t", "L"
    char conversion = 0;

    // hostLength replaces the guest's length letters, so the host sees a type that matches the
    // value passed.
    std::string hostFormat(const char* hostLength) const {
        std::string f = "%" + flags;
        if (width >= 0)
            f += std::to_string(width);
        if (precision >= 0)
            f += "." + std::to_string(precision);
        return f + hostLength + conversion;
    }
};

template <typename T> std::string print(const std::string& format, T value) {
    char small[128];
    // A 128-byte buffer serves most fields; longer output is measured first and then printed again
    // into a string of exactly that size.
    const int n = std::snprintf(small, sizeof small, format.c_str(), value);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, n);
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format.c_str(), value);
    big.resize(n);
    return big;
}

bool wide(const Spec& s) {
    return s.length == "ll" || s.length == "j";
}

std::string integer(const Spec& s, FormatArgs& args) {
    const bool isSigned = s.conversion == 'd' || s.conversion == 'i';
    // Only "ll" and "j" take a double word; "l", "z", "t" and no length take a single word.
    uint64_t raw = wide(s) ? args.doubleWord() : args.word();
    if (isSigned) {
        // Signed values are widened to 64 bits and narrowed for "h" and "hh", then printed as long
        // long, so the host always gets one type.
        int64_t v = wide(s) ? static_cast<int64_t>(raw) : static_cast<int32_t>(raw);
        if (s.length == "h")
            v = static_cast<int16_t>(v);
        else if (s.length == "hh")
            v = static_cast<int8_t>(v);
        return print(s.hostFormat("ll"), static_cast<long long>(v));
    }
    if (s.length == "h")
        raw = static_cast<uint16_t>(raw);
    else if (s.length == "hh")
        raw = static_cast<uint8_t>(raw);
    return print(s.hostFormat("ll"), static_cast<unsigned long long>(raw));
}

std::string text(const GuestMemory& memory, const Spec& s, uint32_t address) {
    // A null pointer prints "(null)" with the directive's flags and width.
    if (address == 0)
        return print(s.hostFormat(""), "(null)");
    std::string value;
    // Precision limits how many bytes are read, and reading stops at the first NUL.
    const size_t limit = s.precision >= 0 ? static_cast<size_t>(s.precision) : kTextLimit;
    for (uint32_t i = 0; i < limit; ++i) {
        const char c = static_cast<char>(memory.read8(address + i));
        if (c == '\0')
            break;
        value.push_back(c);
    }
    Spec shown = s;
    // Precision has already cut the string during the read, so it is left out of the host
    // directive.
    shown.precision = -1;
    return print(shown.hostFormat(""), value.c_str());
}

std::string convert(const GuestMemory& memory, const Spec& s, FormatArgs& args) {
    switch (s.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        return integer(s, args);
    case 'c':
        return print(s.hostFormat(""), static_cast<int>(static_cast<char>(args.word())));
    case 's':
        return text(memory, s, args.word());
    case 'p':
        // %p ignores flags and width and always prints 0x with eight hex digits.
        return print("0x%08x", args.word());
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        // Every floating conversion, with or without 'L', reads a 64-bit double word and reuses
        // its bits as a double.
        const uint64_t bits = args.doubleWord();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return print(s.hostFormat(""), value);
    }
    case 'n':
        args.word(); // the module's counter is left alone
        return {};
    default:
        // An unknown conversion prints nothing and takes no argument.
        return {};
    }
}

class CallArgs : public FormatArgs {
  public:
    explicit CallArgs(VariadicArgs& args) : args_(args) {}
    uint32_t word() override { return args_.word(); }
    uint64_t doubleWord() override { return args_.doubleWord(); }

  private:
    VariadicArgs& args_;
};

} // namespace

std::string formatGuest(const GuestMemory& memory, uint32_t format, VariadicArgs& args) {
    CallArgs callArgs(args);
    return formatGuest(memory, format, callArgs);
}

std::string formatGuest(const GuestMemory& memory, uint32_t format, FormatArgs& args) {
    std::string out;
    for (uint32_t at = format;;) {
        char c = static_cast<char>(memory.read8(at++));
        // The limit is checked once per format byte, so one last field can carry the output past
        // kTextLimit.
        if (c == '\0' || out.size() > kTextLimit)
            return out;
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        Spec s;
        c = static_cast<char>(memory.read8(at++));
        // Each flag is kept once, however often it repeats.
        while (c && std::strchr("-+ #0", c)) {
            if (s.flags.find(c) == std::string::npos)
                s.flags.push_back(c);
            c = static_cast<char>(memory.read8(at++));
        }
        // A negative '*' width means left-justify, and its magnitude becomes the width.
        if (c == '*') {
            const int32_t w = static_cast<int32_t>(args.word());
            if (w < 0 && s.flags.find('-') == std::string::npos)
                s.flags.push_back('-');
            s.width = fieldOf(w);
            c = static_cast<char>(memory.read8(at++));
        } else {
            for (; c >= '0' && c <= '9'; c = static_cast<char>(memory.read8(at++)))
                s.width = withDigit(s.width, c);
        }
        if (c == '.') {
            // A '.' with no digits after it means precision 0.
            s.precision = 0;
            c = static_cast<char>(memory.read8(at++));
            if (c == '*') {
                const int32_t p = static_cast<int32_t>(args.word());
                // A negative '*' precision counts as no precision at all.
                s.precision = p < 0 ? -1 : fieldOf(p);
                c = static_cast<char>(memory.read8(at++));
            } else {
                for (; c >= '0' && c <= '9'; c = static_cast<char>(memory.read8(at++)))
                    s.precision = withDigit(s.precision, c);
            }
        }
        while (c && std::strchr("hljztL", c)) {
            s.length.push_back(c);
            c = static_cast<char>(memory.read8(at++));
        }
        // A format that ends in the middle of a directive drops that directive.
        if (c == '\0')
            return out;
        // "%%", and also a directive such as "%5%", prints a single '%' and takes no argument.
        if (c == '%') {
            out.push_back('%');
            continue;
        }
        s.conversion = c;
        out += convert(memory, s, args);
    }
}

} // namespace vandro::sim
