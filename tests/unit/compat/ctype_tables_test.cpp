// The character tables must read exactly as the desktop C library's do in the
// "C" locale: SDL_image and SDL_ttf were compiled to index them directly. The
// host's C library is that library, so its own tables are the reference.
#include <ctype.h>

#include <gtest/gtest.h>

#include "compat_api.h"

TEST(CtypeTables, ClassesMatchTheDesktopLibraryForEverySignedAndUnsignedChar) {
    const uint16_t* ours = *compat___ctype_b_loc();
    const unsigned short* desktop = *__ctype_b_loc();
    for (int c = -128; c < 256; ++c) {
        EXPECT_EQ(ours[c], desktop[c]) << "character " << c;
    }
}

TEST(CtypeTables, CaseMappingsMatchTheDesktopLibraryForEverySignedAndUnsignedChar) {
    const int32_t* upper = *compat___ctype_toupper_loc();
    const int32_t* lower = *compat___ctype_tolower_loc();
    for (int c = -128; c < 256; ++c) {
        EXPECT_EQ(upper[c], (*__ctype_toupper_loc())[c]) << "character " << c;
        EXPECT_EQ(lower[c], (*__ctype_tolower_loc())[c]) << "character " << c;
    }
}

TEST(CtypeTables, ClassBitsAreTheDesktopLayout) {
    const uint16_t* classes = *compat___ctype_b_loc();
    EXPECT_TRUE(classes['a'] & _ISlower);
    EXPECT_TRUE(classes['Z'] & _ISupper);
    EXPECT_TRUE(classes['7'] & _ISdigit);
    EXPECT_TRUE(classes['f'] & _ISxdigit);
    EXPECT_FALSE(classes['g'] & _ISxdigit);
    EXPECT_TRUE(classes['\t'] & _ISblank);
    EXPECT_TRUE(classes['\n'] & _ISspace);
    EXPECT_FALSE(classes['\n'] & _ISblank);
    EXPECT_TRUE(classes['!'] & _ISpunct);
    EXPECT_TRUE(classes[127] & _IScntrl);
    EXPECT_EQ(classes[EOF], 0);
    EXPECT_EQ(classes[200], 0);
}

TEST(CtypeTables, EofMapsToItselfAndLettersChangeCase) {
    EXPECT_EQ((*compat___ctype_toupper_loc())[EOF], EOF);
    EXPECT_EQ((*compat___ctype_tolower_loc())[EOF], EOF);
    EXPECT_EQ((*compat___ctype_toupper_loc())['q'], 'Q');
    EXPECT_EQ((*compat___ctype_tolower_loc())['Q'], 'q');
    EXPECT_EQ((*compat___ctype_toupper_loc())['['], '[');
}
