// Character classes as a desktop C library's ctype macros read them: through
// a pointer to a table that may be indexed from -128 (signed char) to 255,
// with that library's bit layout. The "C" locale's classes; bytes above 127
// belong to no class and map to themselves.
#include <stdint.h>

namespace {

// The class bits, as the desktop library numbers them for a little-endian
// machine (its bits 0-7 sit in the upper byte, 8-11 in the lower).
constexpr uint16_t kUpper = 0x0100;
constexpr uint16_t kLower = 0x0200;
constexpr uint16_t kAlpha = 0x0400;
constexpr uint16_t kDigit = 0x0800;
constexpr uint16_t kXdigit = 0x1000;
constexpr uint16_t kSpace = 0x2000;
constexpr uint16_t kPrint = 0x4000;
constexpr uint16_t kGraph = 0x8000;
constexpr uint16_t kBlank = 0x0001;
constexpr uint16_t kCntrl = 0x0002;
constexpr uint16_t kPunct = 0x0004;
constexpr uint16_t kAlnum = 0x0008;

constexpr int kOrigin = 128;
constexpr int kEntries = 384;

constexpr uint16_t classify(int c) {
    uint16_t bits = 0;
    bool upper = c >= 'A' && c <= 'Z';
    bool lower = c >= 'a' && c <= 'z';
    bool digit = c >= '0' && c <= '9';
    if (upper) bits |= kUpper | kAlpha | kAlnum;
    if (lower) bits |= kLower | kAlpha | kAlnum;
    if (digit) bits |= kDigit | kAlnum;
    if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) bits |= kXdigit;
    if (c == ' ' || (c >= '\t' && c <= '\r')) bits |= kSpace;
    if (c == ' ' || c == '\t') bits |= kBlank;
    if ((c >= 0 && c < 32) || c == 127) bits |= kCntrl;
    if (c >= 32 && c < 127) bits |= kPrint;
    if (c > 32 && c < 127) bits |= kGraph;
    if (c > 32 && c < 127 && !upper && !lower && !digit) bits |= kPunct;
    return bits;
}

struct ClassTable {
    uint16_t entries[kEntries];
    constexpr ClassTable() : entries{} {
        for (int c = 0; c < 128; ++c) entries[kOrigin + c] = classify(c);
    }
};

// Signed-char indices map like the bytes they stand for, except -1, which is
// EOF and maps to itself.
struct CaseTable {
    int32_t entries[kEntries];
    constexpr CaseTable(int from, int to) : entries{} {
        for (int c = -128; c < 256; ++c) {
            int32_t mapped = c < -1 ? c + 256 : c;
            if (c >= from && c < from + 26) mapped = c - from + to;
            entries[kOrigin + c] = mapped;
        }
    }
};

constexpr ClassTable kClasses;
constexpr CaseTable kToLower('A', 'a');
constexpr CaseTable kToUpper('a', 'A');

// The library returns the address of a pointer it may reload at any time.
const uint16_t* classOrigin = kClasses.entries + kOrigin;
const int32_t* toLowerOrigin = kToLower.entries + kOrigin;
const int32_t* toUpperOrigin = kToUpper.entries + kOrigin;

}  // namespace

extern "C" {

const uint16_t** __ctype_b_loc(void) { return &classOrigin; }
const int32_t** __ctype_tolower_loc(void) { return &toLowerOrigin; }
const int32_t** __ctype_toupper_loc(void) { return &toUpperOrigin; }

}  // extern "C"
