// C99 sscanf under the desktop library's name.
#include <gtest/gtest.h>

#include "compat_api.h"

TEST(GlibcEntries, Isoc99SscanfConvertsLikeSscanf) {
    int number = 0;
    unsigned hex = 0;
    char word[3] = {};
    // %2s stops "abc" after "ab", and %*s skips the rest without counting, so three fields are
    // assigned.
    EXPECT_EQ(compat___isoc99_sscanf("-12 abc 1f", "%d %2s%*s %x", &number, word, &hex), 3);
    EXPECT_EQ(number, -12);
    EXPECT_STREQ(word, "ab");
    EXPECT_EQ(hex, 0x1fu);
}

TEST(GlibcEntries, Isoc99SscanfReportsTheEndOfInput) {
    int number = 5;
    // Empty input ends before the first conversion, so the result is EOF and number keeps 5.
    EXPECT_EQ(compat___isoc99_sscanf("", "%d", &number), EOF);
    EXPECT_EQ(number, 5);
}
