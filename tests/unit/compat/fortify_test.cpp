// The checked copies and formatting behave as the plain calls while the
// destination is large enough, and end the module (abort) when it is not.
#include <cstring>

#include <gtest/gtest.h>

#include "compat_api.h"

// A copy of exactly the destination's size (4 bytes into 4) is the largest one allowed; abortsIn
// reports whether running the lambda ended in abort.
TEST(Fortify, MemcpyWithinTheDestinationCopies) {
    char dest[4] = {};
    EXPECT_FALSE(abortsIn([&] { compat___memcpy_chk(dest, "abcd", 4, sizeof dest); }));
    EXPECT_EQ(std::memcmp(dest, "abcd", 4), 0);
}

TEST(Fortify, MemcpyPastTheDestinationAborts) {
    char dest[4] = {};
    EXPECT_TRUE(abortsIn([&] { compat___memcpy_chk(dest, "abcde", 5, sizeof dest); }));
    // dest[0] is still zero, so the length check fires before any byte reaches the destination.
    EXPECT_EQ(dest[0], 0);
}

TEST(Fortify, MemmoveAndMemsetCheckTheirLengths) {
    char buf[8] = "abcdefg";
    // This is an overlapping move one byte to the right. Six bytes are moved into the 7 bytes that
    // remain from buf + 1, so buf[7] keeps the terminator and the string reads "aabcdef".
    EXPECT_FALSE(abortsIn([&] { compat___memmove_chk(buf + 1, buf, 6, 7); }));
    EXPECT_STREQ(buf, "aabcdef");
    // Seven bytes into a space declared as 6 aborts, even though the array itself has room.
    EXPECT_TRUE(abortsIn([&] { compat___memmove_chk(buf, buf + 1, 7, 6); }));
    // The boundary holds on both sides for memset as well: 8 bytes into 8 passes and 9 into 8
    // aborts.
    EXPECT_FALSE(abortsIn([&] { compat___memset_chk(buf, 'x', 8, 8); }));
    EXPECT_TRUE(abortsIn([&] { compat___memset_chk(buf, 'x', 9, 8); }));
}

TEST(Fortify, StrcpyNeedsRoomForTheTerminator) {
    char dest[4];
    // "abc" needs 4 bytes with its terminator and fits exactly; "abcd" needs 5 and aborts.
    EXPECT_FALSE(abortsIn([&] { compat___strcpy_chk(dest, "abc", sizeof dest); }));
    EXPECT_STREQ(dest, "abc");
    EXPECT_TRUE(abortsIn([&] { compat___strcpy_chk(dest, "abcd", sizeof dest); }));
}

TEST(Fortify, SprintfFormatsWhatFits) {
    char dest[16];
    int n = 0;
    EXPECT_FALSE(abortsIn([&] { n = compat___sprintf_chk(dest, 1, sizeof dest, "%s-%d", "x", 42); }));
    // The result counts the characters written without the terminator: "x-42" is 4.
    EXPECT_EQ(n, 4);
    EXPECT_STREQ(dest, "x-42");
}

TEST(Fortify, SprintfPastTheDestinationAborts) {
    char dest[4];
    // "12345" needs 6 bytes with its terminator, which is more than 4.
    EXPECT_TRUE(abortsIn([&] { compat___sprintf_chk(dest, 1, sizeof dest, "%d", 12345); }));
    // A size of 0 aborts even for empty output, because the terminator alone needs one byte.
    EXPECT_TRUE(abortsIn([&] { compat___sprintf_chk(dest, 1, 0, "%s", ""); }));
}

TEST(Fortify, SprintfIntoADestinationOfUnknownSizeFormats) {
    char dest[32];
    // SIZE_MAX as the destination size leaves nothing the check can exceed, so the call formats as
    // the plain one would.
    EXPECT_FALSE(abortsIn([&] { compat___sprintf_chk(dest, 1, SIZE_MAX, "%05d", 42); }));
    EXPECT_STREQ(dest, "00042");
}

TEST(Fortify, SnprintfTruncatesAtItsLimit) {
    char dest[8];
    int n = 0;
    // A limit of 4 keeps 3 characters plus the terminator, while the result is still the full
    // length (6) the output would have had.
    EXPECT_FALSE(abortsIn([&] { n = compat___snprintf_chk(dest, 4, 1, sizeof dest, "%s", "abcdef"); }));
    EXPECT_EQ(n, 6);
    EXPECT_STREQ(dest, "abc");
}

TEST(Fortify, SnprintfWithALimitBeyondTheDestinationAborts) {
    char dest[8];
    // A limit larger than the destination (16 against 8) aborts even though "a" would fit.
    EXPECT_TRUE(abortsIn([&] { compat___snprintf_chk(dest, 16, 1, sizeof dest, "%s", "a"); }));
}

TEST(Fortify, FprintfWritesToTheStream) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(compat___fprintf_chk(f, 1, "%s=%d", "n", 7), 3);
    // The stream has to be rewound to read back what was just written.
    rewind(f);
    char text[8] = {};
    ASSERT_NE(fgets(text, sizeof text, f), nullptr);
    EXPECT_STREQ(text, "n=7");
    fclose(f);
}

TEST(StackProtector, AFailedCanaryAborts) {
    EXPECT_TRUE(abortsIn([] { compat___stack_chk_fail(); }));
}

TEST(StackProtector, TheCanaryHoldsAZeroByteAgainstStringCopies) {
    // Every byte of the guard is tested; at least one must be zero, yet the whole value must not
    // be zero.
    uintptr_t guard = compat___stack_chk_guard;
    bool zeroByte = false;
    for (unsigned i = 0; i < sizeof guard; ++i) {
        zeroByte |= ((guard >> (8 * i)) & 0xff) == 0;
    }
    EXPECT_TRUE(zeroByte);
    EXPECT_NE(guard, 0u);
}
