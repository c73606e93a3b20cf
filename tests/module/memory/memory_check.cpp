// A module that checks the module's memory functions on the console's CPU:
// memcpy, memmove and memset of the runtime (and their __aeabi_ names), and
// SDL's 32-bit fill. Every destination alignment, every source alignment and
// every length up to kLongest runs against a plain byte loop, in an arena
// whose bytes around the destination must stay as they were. Each group
// reports "memory: <name> ok" or "memory: <name> FAIL <first case wrong>".
// Built without the compiler's own knowledge of these functions, so that
// every call reaches them and the byte loops stay loops.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "SDL.h"

extern "C" {
int serial_putc(int c);
void __aeabi_memcpy(void* dst, const void* src, size_t n);
void __aeabi_memmove(void* dst, const void* src, size_t n);
}

namespace {

constexpr size_t kLongest = 300;
constexpr size_t kGuard = 24;
constexpr size_t kReach = 40; // farthest overlap tried, either way
constexpr size_t kArena = kGuard + kReach + 8 + kLongest + kReach + 8 + kGuard;

alignas(8) unsigned char arena[kArena];
alignas(8) unsigned char expected[kArena];
alignas(8) unsigned char source[kArena];

// Bytes with no period of 2 or 4, so a copy from the wrong offset shows.
unsigned char pattern(size_t i, unsigned seed) {
    return static_cast<unsigned char>((i * 167u + seed * 59u + (i >> 3)) ^ 0x5a);
}

void fill(unsigned char* bytes, unsigned seed) {
    for (size_t i = 0; i < kArena; ++i)
        bytes[i] = pattern(i, seed);
}

void report(const char* name, const char* detail) {
    char line[200];
    snprintf(line, sizeof line, "memory: %s %s", name, detail);
    for (const char* c = line; *c != '\0'; ++c)
        serial_putc(*c);
    serial_putc('\n');
}

// The first arena byte that differs from expected, or -1.
int firstDifference() {
    for (size_t i = 0; i < kArena; ++i)
        if (arena[i] != expected[i])
            return static_cast<int>(i);
    return -1;
}

// Reports the first wrong case of a group: the case, then what went wrong.
void fail(const char* name, const char* what, bool resultWrong) {
    char detail[160];
    const int at = firstDifference();
    if (resultWrong)
        snprintf(detail, sizeof detail, "FAIL %s: wrong result", what);
    else
        snprintf(detail, sizeof detail, "FAIL %s: arena byte %d is 0x%02x, not 0x%02x", what, at,
                 arena[at], expected[at]);
    report(name, detail);
}

using Copy = void* (*)(void*, const void*, size_t);

void* aeabiMemcpy(void* dst, const void* src, size_t n) {
    __aeabi_memcpy(dst, src, n);
    return dst;
}
void* aeabiMemmove(void* dst, const void* src, size_t n) {
    __aeabi_memmove(dst, src, n);
    return dst;
}

// Copies between two buffers, every alignment of each, every length.
void checkApart(const char* name, Copy copy) {
    fill(source, 2);
    for (unsigned to = 0; to < 8; ++to)
        for (unsigned from = 0; from < 8; ++from)
            for (unsigned n = 0; n <= kLongest; ++n) {
                fill(arena, 1);
                fill(expected, 1);
                unsigned char* dst = arena + kGuard + to;
                const unsigned char* src = source + kGuard + from;
                for (size_t i = 0; i < n; ++i)
                    expected[kGuard + to + i] = src[i];
                const bool resultWrong = copy(dst, src, n) != dst;
                if (resultWrong || firstDifference() >= 0) {
                    char what[64];
                    snprintf(what, sizeof what, "to +%u from +%u, %u bytes", to, from, n);
                    return fail(name, what, resultWrong);
                }
            }
    report(name, "ok");
}

// Moves within one buffer: the source from kReach below to kReach above the
// destination, every alignment of the destination, every length.
void checkOverlapping(const char* name, Copy move) {
    const size_t base = kGuard + kReach;
    for (unsigned to = 0; to < 4; ++to)
        for (int shift = -static_cast<int>(kReach); shift <= static_cast<int>(kReach); ++shift)
            for (unsigned n = 0; n <= kLongest; ++n) {
                const size_t dst = base + to, src = dst + shift;
                fill(arena, 3);
                fill(expected, 3);
                for (size_t i = 0; i < n; ++i)
                    expected[dst + i] = pattern(src + i, 3);
                const bool resultWrong = move(arena + dst, arena + src, n) != arena + dst;
                if (resultWrong || firstDifference() >= 0) {
                    char what[64];
                    snprintf(what, sizeof what, "to +%u from %+d, %u bytes", to, shift, n);
                    return fail(name, what, resultWrong);
                }
            }
    report(name, "ok");
}

// Every alignment and length, with values whose bits above the byte must
// not count.
void checkSet() {
    const int values[] = {0, 0xa5, 0x15a, -1};
    for (int value : values)
        for (unsigned to = 0; to < 8; ++to)
            for (unsigned n = 0; n <= kLongest; ++n) {
                fill(arena, 4);
                fill(expected, 4);
                for (size_t i = 0; i < n; ++i)
                    expected[kGuard + to + i] = static_cast<unsigned char>(value);
                unsigned char* dst = arena + kGuard + to;
                const bool resultWrong = memset(dst, value, n) != dst;
                if (resultWrong || firstDifference() >= 0) {
                    char what[64];
                    snprintf(what, sizeof what, "value %d at +%u, %u bytes", value, to, n);
                    return fail("memset", what, resultWrong);
                }
            }
    report("memset", "ok");
}

// SDL's 32-bit fill: whole words on word boundaries, every count up to
// kMostWords, in a buffer of its own whose words around the fill must stay.
constexpr size_t kMostWords = 200;
constexpr size_t kWordArena = 8 + 4 + kMostWords + 8;
Uint32 words[kWordArena];

void checkFillWords() {
    const Uint32 value = 0x89abcdefu;
    for (unsigned to = 8; to < 12; ++to)
        for (unsigned count = 0; count <= kMostWords; ++count) {
            for (size_t i = 0; i < kWordArena; ++i)
                words[i] = static_cast<Uint32>(i * 0x01010101u);
            SDL_memset4(words + to, value, count);
            for (size_t i = 0; i < kWordArena; ++i) {
                const bool filled = i >= to && i < to + count;
                if (words[i] != (filled ? value : static_cast<Uint32>(i * 0x01010101u))) {
                    char detail[96];
                    snprintf(detail, sizeof detail, "FAIL at word %u, %u words: word %u is 0x%08lx",
                             to, count, static_cast<unsigned>(i), static_cast<unsigned long>(words[i]));
                    return report("SDL_memset4", detail);
                }
            }
        }
    report("SDL_memset4", "ok");
}

} // namespace

int main() {
    checkApart("memcpy", memcpy);
    checkApart("__aeabi_memcpy", aeabiMemcpy);
    checkApart("memmove apart", memmove);
    checkApart("__aeabi_memmove", aeabiMemmove);
    checkOverlapping("memmove overlapping", memmove);
    checkSet();
    checkFillWords();
    return 0;
}
