#include <gtest/gtest.h>

#include <algorithm>

#include "SDL_slcd_video.h"
#include "fake_firmware.h"
#include "fake_sdl.h"

extern "C" VideoBootStrap SLCD_bootstrap;

namespace {

class SlcdVideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetFakeFirmware();
        resetFakeSdl();
    }
    void TearDown() override {
        if (device != nullptr) {
            device->free(device);
        }
        EXPECT_TRUE(fw.heapBlocks.empty()) << "the device's records leaked";
        resetFakeFirmware();
    }
    // As SDL does: create the device, then let it fill a zeroed format.
    void createAndInit() {
        device = SLCD_bootstrap.create(0);
        ASSERT_NE(device, nullptr);
        format = SDL_PixelFormat();
        ASSERT_EQ(device->VideoInit(device, &format), 0);
    }
    SDL_Surface* setMode(int w, int h, int bpp, Uint32 flags) {
        return device->SetVideoMode(device, &screen, w, h, bpp, flags);
    }

    SDL_VideoDevice* device = nullptr;
    SDL_PixelFormat format{};
    SDL_Surface screen{};
};

TEST_F(SlcdVideoTest, BootstrapNamesTheDriverAndIsAlwaysAvailable) {
    EXPECT_STREQ(SLCD_bootstrap.name, "slcd");
    EXPECT_STREQ(SLCD_bootstrap.desc, "SDL Vandro SLCD video driver");
    EXPECT_EQ(SLCD_bootstrap.available(), 1);
}

TEST_F(SlcdVideoTest, DeviceCarriesOnlyTheDriversOperations) {
    device = SLCD_bootstrap.create(0);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->hidden, nullptr);
    for (auto op : {(void*)device->VideoInit, (void*)device->ListModes, (void*)device->SetVideoMode,
                    (void*)device->SetColors, (void*)device->UpdateRects, (void*)device->VideoQuit,
                    (void*)device->AllocHWSurface, (void*)device->LockHWSurface,
                    (void*)device->UnlockHWSurface, (void*)device->FreeHWSurface,
                    (void*)device->InitOSKeymap, (void*)device->PumpEvents, (void*)device->free}) {
        EXPECT_NE(op, nullptr);
    }
    // Where these stay empty SDL takes its own software paths.
    for (auto op :
         {(void*)device->ToggleFullScreen, (void*)device->CreateYUVOverlay,
          (void*)device->CheckHWBlit, (void*)device->FillHWRect, (void*)device->SetHWColorKey,
          (void*)device->SetHWAlpha, (void*)device->FlipHWSurface, (void*)device->SetGamma,
          (void*)device->SetCaption, (void*)device->GrabInput, (void*)device->CreateWMCursor,
          (void*)device->ShowWMCursor}) {
        EXPECT_EQ(op, nullptr);
    }
    EXPECT_EQ(device->info.hw_available, 0u);
    EXPECT_EQ(device->info.video_mem, 0u);
    EXPECT_EQ(device->hidden->SDL_modelist[0], nullptr);
    EXPECT_EQ(device->hidden->buffer, nullptr);
}

TEST_F(SlcdVideoTest, CreateDeviceOutOfMemoryRaisesSdlsErrorAndKeepsNothing) {
    // Allocation 1 is the device record, allocation 2 its private record.
    for (int failing : {1, 2}) {
        SetUp();
        fw.failing = {failing};
        EXPECT_EQ(SLCD_bootstrap.create(0), nullptr) << "allocation " << failing << " failing";
        EXPECT_EQ(sdl.errorCode, SDL_ENOMEM);
        EXPECT_TRUE(fw.heapBlocks.empty());
    }
}

TEST_F(SlcdVideoTest, VideoInitReportsTheFormatAndClearsTheFramebufferWithoutFlushing) {
    createAndInit();
    EXPECT_EQ(format.BitsPerPixel, 32);
    EXPECT_EQ(format.BytesPerPixel, 4);
    EXPECT_EQ(format.Rmask, 0x00FF0000u);
    EXPECT_EQ(format.Gmask, 0x0000FF00u);
    EXPECT_EQ(format.Bmask, 0x000000FFu);
    EXPECT_EQ(format.Amask, 0u);
    EXPECT_EQ(format.palette, nullptr);
    EXPECT_TRUE(std::all_of(fw.framebuffer.begin(), fw.framebuffer.end(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(fw.flushes, 0);
}

// SDL answers SDL_GetVideoInfo from these before any mode is set, and takes
// them for a width or height of 0 in SDL_SetVideoMode.
TEST_F(SlcdVideoTest, VideoInitReportsThePanelAsTheCurrentSize) {
    createAndInit();
    EXPECT_EQ(device->info.current_w, 320);
    EXPECT_EQ(device->info.current_h, 240);
}

// The mode lives in the device's record, so nothing is left for the heap's
// release at exit once SDL has freed the device.
TEST_F(SlcdVideoTest, VideoInitAllocatesNothing) {
    device = SLCD_bootstrap.create(0);
    ASSERT_NE(device, nullptr);
    const size_t held = fw.heapBlocks.size();
    fw.failing = {fw.allocations + 1};
    EXPECT_EQ(device->VideoInit(device, &format), 0);
    EXPECT_EQ(fw.heapBlocks.size(), held);
    ASSERT_NE(device->hidden->SDL_modelist[0], nullptr);
    EXPECT_EQ(device->hidden->SDL_modelist[0]->w, 320);
    EXPECT_EQ(device->hidden->SDL_modelist[0]->h, 240);
    EXPECT_EQ(device->hidden->SDL_modelist[1], nullptr);
}

// SDL_Quit, then SDL_Init again, as a program may: the buttons' timer that
// the keymap's set-up takes goes back at VideoQuit (TearDown sees the heap).
TEST_F(SlcdVideoTest, VideoQuitGivesBackWhatTheKeymapTook) {
    createAndInit();
    const size_t held = fw.heapBlocks.size();
    device->InitOSKeymap(device);
    EXPECT_GT(fw.heapBlocks.size(), held);
    device->VideoQuit(device);
    EXPECT_EQ(fw.heapBlocks.size(), held);
}

TEST_F(SlcdVideoTest, ListModesOffersOne320x240ModeAt32BitsOnly) {
    createAndInit();
    SDL_PixelFormat asked{};
    for (Uint8 bpp : {1, 8, 15, 16, 24}) {
        asked.BitsPerPixel = bpp;
        EXPECT_EQ(device->ListModes(device, &asked, 0), nullptr) << int(bpp) << " bits";
    }
    asked.BitsPerPixel = 32;
    SDL_Rect** modes = device->ListModes(device, &asked, SDL_FULLSCREEN | SDL_HWSURFACE);
    ASSERT_NE(modes, nullptr);
    ASSERT_NE(modes[0], nullptr);
    EXPECT_EQ(modes[0]->x, 0);
    EXPECT_EQ(modes[0]->y, 0);
    EXPECT_EQ(modes[0]->w, 320);
    EXPECT_EQ(modes[0]->h, 240);
    EXPECT_EQ(modes[1], nullptr);
}

TEST_F(SlcdVideoTest, SetVideoModeBindsTheScreenToTheFramebufferAsASoftwareSurface) {
    struct Case {
        Uint32 asked;
        Uint32 kept;
    };
    const Case cases[] = {
        {0, 0},
        {SDL_HWSURFACE | SDL_DOUBLEBUF, 0},
        {SDL_FULLSCREEN, SDL_FULLSCREEN},
        {SDL_FULLSCREEN | SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_ANYFORMAT | SDL_HWPALETTE,
         SDL_FULLSCREEN},
    };
    createAndInit();
    for (const Case& c : cases) {
        screen = SDL_Surface();
        ASSERT_EQ(setMode(320, 240, 32, c.asked), &screen) << "flags " << std::hex << c.asked;
        EXPECT_EQ(screen.flags, c.kept) << "flags " << std::hex << c.asked;
        EXPECT_EQ(screen.w, 320);
        EXPECT_EQ(screen.h, 240);
        EXPECT_EQ(screen.pitch, 1280);
        EXPECT_EQ(screen.pixels, fw.framebuffer.data());
        EXPECT_EQ(device->hidden->w, 320);
        EXPECT_EQ(device->hidden->h, 240);
    }
    EXPECT_EQ(SDL_FULLSCREEN, 0x80000000u);
}

TEST_F(SlcdVideoTest, SetVideoModeRefusesEveryOtherModeAndLeavesTheScreenAlone) {
    struct Case {
        int w, h, bpp;
    };
    const Case cases[] = {{320, 240, 16}, {640, 480, 32}, {240, 320, 32},
                          {320, 240, 24}, {0, 0, 32},     {320, 240, 0}};
    createAndInit();
    for (const Case& c : cases) {
        sdl.error.clear();
        screen = SDL_Surface();
        screen.w = 7;
        screen.flags = SDL_SWSURFACE | SDL_PREALLOC;
        EXPECT_EQ(setMode(c.w, c.h, c.bpp, 0), nullptr) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(sdl.error, "Wrong format!");
        EXPECT_EQ(screen.w, 7);
        EXPECT_EQ(screen.flags, Uint32(SDL_SWSURFACE | SDL_PREALLOC));
        EXPECT_EQ(screen.pixels, nullptr);
    }
}

TEST_F(SlcdVideoTest, EveryUpdateFlushesTheWholeFramebufferOnce) {
    createAndInit();
    SDL_Rect rects[3] = {{0, 0, 1, 1}, {10, 10, 5, 5}, {300, 200, 20, 40}};
    device->UpdateRects(device, 0, nullptr);
    EXPECT_EQ(fw.flushes, 1);
    device->UpdateRects(device, 3, rects);
    EXPECT_EQ(fw.flushes, 2);
    device->UpdateRects(device, 1, rects);
    EXPECT_EQ(fw.flushes, 3);
}

TEST_F(SlcdVideoTest, VideoQuitKeepsTheFramebufferOutOfSdlsFrees) {
    createAndInit();
    device->VideoQuit(device); // no screen yet: nothing to do
    ASSERT_EQ(setMode(320, 240, 32, 0), &screen);
    std::fill(fw.framebuffer.begin(), fw.framebuffer.end(), 0x5A);
    device->screen = &screen;
    device->VideoQuit(device);
    EXPECT_EQ(screen.pixels, nullptr);
    EXPECT_EQ(fw.framebuffer[0], 0x5A) << "the picture stays";
    device->VideoQuit(device);
    EXPECT_EQ(screen.pixels, nullptr);
}

TEST_F(SlcdVideoTest, PaletteAndHardwareSurfaceAnswers) {
    createAndInit();
    SDL_Color colors[2] = {};
    SDL_Surface other{};
    EXPECT_EQ(device->SetColors(device, 0, 2, colors), 1);
    EXPECT_EQ(device->AllocHWSurface(device, &other), -1);
    EXPECT_EQ(device->LockHWSurface(device, &other), 0);
}

} // namespace
