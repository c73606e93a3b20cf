// TIFF and WebP are refused: their initialisations fail with a clear error,
// yet still fill SDL_image's table of decoder functions (a loader reached
// after another format was set up calls through it), and those decoders fail
// with the same error rather than pretend to decode.
#include <gtest/gtest.h>

#include "compat_api.h"

TEST(ImageCodecs, InitialisationsFillTheTableAndFailWithTheFormatsName) {
    const int tiffBefore = realTiffInits;
    const int webpBefore = realWebpInits;
    EXPECT_EQ(compat___wrap_IMG_InitTIF(), -1);
    EXPECT_EQ(lastSdlError(), "TIFF images are not supported");
    EXPECT_EQ(compat___wrap_IMG_InitWEBP(), -1);
    EXPECT_EQ(lastSdlError(), "WebP images are not supported");
    EXPECT_EQ(realTiffInits, tiffBefore + 1);
    EXPECT_EQ(realWebpInits, webpBefore + 1);
}

TEST(ImageCodecs, TiffAndWebPDecodersFailWithTheFormatsName) {
    EXPECT_EQ(compat_TIFFClientOpen("x", "r", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              nullptr);
    EXPECT_EQ(lastSdlError(), "TIFF images are not supported");
    const uint8_t data[4] = {};
    uint8_t out[16];
    EXPECT_EQ(compat_WebPGetFeaturesInternal(data, sizeof data, nullptr, 0), 4);
    EXPECT_EQ(compat_WebPDecodeRGBAInto(data, sizeof data, out, sizeof out, 8), nullptr);
    EXPECT_EQ(lastSdlError(), "WebP images are not supported");
}
