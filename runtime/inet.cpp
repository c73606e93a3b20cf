// Internet addresses to text and back. Pure conversions: they work as on any
// system, network or not. inet_aton takes what BSD's does ("a.b.c.d", "a.b.c",
// "a.b", "a", each part decimal, octal with a leading 0 or hexadecimal with
// 0x); inet_pton only four decimal parts without leading zeros for IPv4 and
// RFC 4291's text for IPv6; inet_ntop writes IPv6 with the longest run of
// zero groups shortened to "::" (RFC 5952), and a mapped IPv4 address in
// dotted form.
#include <arpa/inet.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

extern "C" {
// The all-zero address and ::1, built from the header's initialisers.
const struct in6_addr in6addr_any = IN6ADDR_ANY_INIT;
const struct in6_addr in6addr_loopback = IN6ADDR_LOOPBACK_INIT;
}

namespace {

// The one buffer inet_ntoa returns, so each call overwrites the text the last call gave.
char _inet_ntoa_text[INET_ADDRSTRLEN];

// The value of one digit, or -1 when c is no digit or is too large for base. For example, '8' in
// base 8 gives -1, so "08" stops at the '8' and is refused.
int digitValue(char c, unsigned base) {
    unsigned value;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else
        return -1;
    return value < base ? static_cast<int>(value) : -1;
}

// BSD's forms: up to four parts, the last filling the bytes left.
bool parseLoose(const char* text, uint32_t* address) {
    uint32_t parts[4];
    int count = 0;
    const char* at = text;
    for (;;) {
        unsigned base = 10;
        if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
            base = 16;
            at += 2;
        } else if (at[0] == '0') {
            // The leading 0 is not skipped, so it is read as an octal digit and "0" alone is the
            // number 0.
            base = 8;
        }
        uint64_t value = 0;
        const char* digits = at;
        for (int d; (d = digitValue(*at, base)) >= 0; ++at) {
            value = value * base + d;
            // Checked after each digit, so a long digit run fails before value can overflow its 64
            // bits.
            if (value > 0xffffffffu)
                return false;
        }
        // "0x" alone is no number; "0" is one (octal with no more digits).
        if (at == digits && base != 8)
            return false;
        parts[count++] = static_cast<uint32_t>(value);
        // A fourth dot is not taken, so the '.' is left for the end check, which refuses it.
        if (*at == '.' && count < 4) {
            ++at;
            continue;
        }
        if (*at != '\0')
            return false;
        break;
    }
    uint32_t result;
    // The last part fills every byte left. For example, "10.1" gives parts 10 and 1, so 10 << 24 |
    // 1, which is 10.0.0.1.
    switch (count) {
    case 1:
        result = parts[0];
        break;
    case 2:
        if (parts[0] > 0xff || parts[1] > 0xffffff)
            return false;
        result = parts[0] << 24 | parts[1];
        break;
    case 3:
        if (parts[0] > 0xff || parts[1] > 0xff || parts[2] > 0xffff)
            return false;
        result = parts[0] << 24 | parts[1] << 16 | parts[2];
        break;
    default:
        for (int i = 0; i < 4; ++i)
            if (parts[i] > 0xff)
                return false;
        result = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
        break;
    }
    *address = result;
    return true;
}

// "a.b.c.d", four decimal parts of at most 255, no leading zeros; the bytes
// in network order.
bool parseStrict4(const char* text, uint8_t* bytes) {
    const char* at = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *at++ != '.')
            return false;
        if (*at < '0' || *at > '9')
            return false;
        // "0" is allowed, but a 0 followed by another digit, as in "01", is not.
        if (at[0] == '0' && at[1] >= '0' && at[1] <= '9')
            return false;
        unsigned value = 0;
        for (; *at >= '0' && *at <= '9'; ++at) {
            value = value * 10 + (*at - '0');
            if (value > 255)
                return false;
        }
        bytes[part] = static_cast<uint8_t>(value);
    }
    // Text after the fourth part makes the address invalid. When parse6 calls this, that part must
    // end the whole text.
    return *at == '\0';
}

bool parse6(const char* text, uint8_t* bytes) {
    uint8_t out[16] = {};
    int filled = 0; // bytes written
    int gap = -1;   // where "::" stands, in bytes
    const char* at = text;
    // A text may begin with "::" but not with a single colon.
    if (at[0] == ':') {
        if (at[1] != ':')
            return false;
        at += 2;
        gap = 0;
        if (*at == '\0') {
            memcpy(bytes, out, 16);
            return true;
        }
    }
    for (;;) {
        const char* start = at;
        unsigned value = 0;
        int digits = 0;
        // Reads at most five digits, so a five-digit group is seen and refused below, not split in
        // two.
        for (int d; (d = digitValue(*at, 16)) >= 0 && digits < 5; ++at, ++digits)
            value = value * 16 + d;
        // The digits just read were a dotted part, so they are read again from start as an IPv4
        // address, which needs 4 of the 16 bytes still free.
        if (*at == '.') {
            // An IPv4 address closes the text: its four bytes.
            if (filled > 12 || !parseStrict4(start, out + filled))
                return false;
            filled += 4;
            break;
        }
        // filled > 14 means there is no room for two more bytes.
        if (digits == 0 || digits > 4 || filled > 14)
            return false;
        out[filled++] = static_cast<uint8_t>(value >> 8);
        out[filled++] = static_cast<uint8_t>(value);
        if (*at == '\0')
            break;
        if (*at != ':')
            return false;
        ++at;
        if (*at == ':') {
            if (gap >= 0)
                return false;
            gap = filled;
            ++at;
            if (*at == '\0')
                break;
        }
    }
    // Moves what followed the "::" to the end and zeroes the gap. For example, "1::2" fills 00 01
    // 00 02 with gap 2; the last two bytes go to 14 and 15, and bytes 2 to 13 become zero. With
    // all 16 bytes already filled, "::" would stand for nothing, so the text is refused.
    if (gap >= 0) {
        if (filled == 16)
            return false;
        int moved = filled - gap;
        memmove(out + 16 - moved, out + gap, moved);
        memset(out + gap, 0, 16 - moved - gap);
    } else if (filled != 16) {
        return false;
    }
    memcpy(bytes, out, 16);
    return true;
}

const char* format4(const uint8_t* bytes, char* text, socklen_t size) {
    char buffer[INET_ADDRSTRLEN];
    snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    // The size must also hold the terminating NUL. The result is built in a local buffer, so a
    // short text is left untouched.
    if (strlen(buffer) >= size) {
        errno = ENOSPC;
        return nullptr;
    }
    strcpy(text, buffer);
    return text;
}

const char* format6(const uint8_t* bytes, char* text, socklen_t size) {
    uint16_t groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // The longest run of two or more zero groups, the first of equals.
    int bestStart = -1, bestLength = 0;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        // The strict > keeps the first of equal runs, and a single zero group is never shortened.
        if (j - i > bestLength && j - i >= 2) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    char buffer[INET6_ADDRSTRLEN];
    char* out = buffer;
    // A run of six zero groups (::a.b.c.d), or five followed by ffff (::ffff:a.b.c.d), puts the
    // last 32 bits in dotted form.
    bool mapped = bestStart == 0 && (bestLength == 6 || (bestLength == 5 && groups[5] == 0xffff));
    for (int i = 0; i < 8; ++i) {
        // The first colon joins the previous group's colon to make "::". A run at the start has no
        // such colon, so it writes both.
        if (i == bestStart) {
            *out++ = ':';
            if (i == 0)
                *out++ = ':';
            i += bestLength - 1;
            continue;
        }
        if (mapped && i == 6) {
            out += snprintf(out, buffer + sizeof buffer - out, "%u.%u.%u.%u", bytes[12], bytes[13],
                            bytes[14], bytes[15]);
            break;
        }
        // Lower-case hex with no leading zeros.
        out += snprintf(out, buffer + sizeof buffer - out, "%x", groups[i]);
        if (i < 7)
            *out++ = ':';
    }
    *out = '\0';
    if (strlen(buffer) >= size) {
        errno = ENOSPC;
        return nullptr;
    }
    strcpy(text, buffer);
    return text;
}

} // namespace

extern "C" {

// A null address only checks the text. The value is in host order, so it is converted to network
// order.
int inet_aton(const char* text, struct in_addr* address) {
    uint32_t value;
    if (!parseLoose(text, &value))
        return 0;
    if (address != nullptr)
        address->s_addr = htonl(value);
    return 1;
}

in_addr_t inet_addr(const char* text) {
    struct in_addr address;
    return inet_aton(text, &address) ? address.s_addr : INADDR_NONE;
}

// The bytes of s_addr are already in network order, so they print in order. Dotted text always
// fits INET_ADDRSTRLEN, so the result needs no check.
char* inet_ntoa(struct in_addr address) {
    format4(reinterpret_cast<const uint8_t*>(&address.s_addr), _inet_ntoa_text,
            sizeof _inet_ntoa_text);
    return _inet_ntoa_text;
}

// Gives 1 for a valid text, 0 for invalid text and -1 with EAFNOSUPPORT for another family.
int inet_pton(int family, const char* text, void* address) {
    switch (family) {
    case AF_INET:
        return parseStrict4(text, static_cast<uint8_t*>(address)) ? 1 : 0;
    case AF_INET6:
        return parse6(text, static_cast<uint8_t*>(address)) ? 1 : 0;
    default:
        errno = EAFNOSUPPORT;
        return -1;
    }
}

const char* inet_ntop(int family, const void* address, char* text, socklen_t size) {
    switch (family) {
    case AF_INET:
        return format4(static_cast<const uint8_t*>(address), text, size);
    case AF_INET6:
        return format6(static_cast<const uint8_t*>(address), text, size);
    default:
        errno = EAFNOSUPPORT;
        return nullptr;
    }
}

} // extern "C"
