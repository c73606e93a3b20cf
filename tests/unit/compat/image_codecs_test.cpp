// JPEG, TIFF and WebP are refused: their initialisations fail with a clear
// error, and their decoders' entry points fail rather than pretend to decode.
#include <gtest/gtest.h>

#include "compat_api.h"

TEST(ImageCodecs, InitialisationsFailWithTheFormatsName) {
    EXPECT_EQ(compat___wrap_IMG_InitJPG(), -1);
    EXPECT_EQ(lastSdlError(), "JPEG images are not supported");
    EXPECT_EQ(compat___wrap_IMG_InitTIF(), -1);
    EXPECT_EQ(lastSdlError(), "TIFF images are not supported");
    EXPECT_EQ(compat___wrap_IMG_InitWEBP(), -1);
    EXPECT_EQ(lastSdlError(), "WebP images are not supported");
}

namespace {
std::jmp_buf jpegEscape;
int jpegErrorExits = 0;

struct FakeErrorManager {
    void (*error_exit)(void* cinfo);
};
struct FakeDecompress {
    FakeErrorManager* err;
    void* mem;
};

void fakeErrorExit(void*) {
    ++jpegErrorExits;
    std::longjmp(jpegEscape, 1);
}
}  // namespace

TEST(ImageCodecs, CreatingAJpegDecoderTakesTheCallersErrorExit) {
    FakeErrorManager manager = {fakeErrorExit};
    FakeDecompress cinfo = {nullptr, nullptr};
    cinfo.err = static_cast<FakeErrorManager*>(compat_jpeg_std_error(&manager));
    ASSERT_EQ(cinfo.err, &manager);
    jpegErrorExits = 0;
    if (setjmp(jpegEscape) == 0) {
        compat_jpeg_CreateDecompress(&cinfo, 62, 600);
        FAIL() << "jpeg_CreateDecompress returned";
    }
    EXPECT_EQ(jpegErrorExits, 1);
}

TEST(ImageCodecs, TiffAndWebPDecodersFail) {
    EXPECT_EQ(compat_TIFFClientOpen("x", "r", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              nullptr);
    const uint8_t data[4] = {};
    uint8_t out[16];
    EXPECT_EQ(compat_WebPGetFeaturesInternal(data, sizeof data, nullptr, 0), 4);
    EXPECT_EQ(compat_WebPDecodeRGBAInto(data, sizeof data, out, sizeof out, 8), nullptr);
}
