#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "SDL_slcd_video.h"
#include "video/default_cursor.h"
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
                    (void*)device->InitOSKeymap, (void*)device->PumpEvents, (void*)device->free,
                    (void*)device->CreateWMCursor, (void*)device->FreeWMCursor,
                    (void*)device->ShowWMCursor, (void*)device->SetGammaRamp}) {
        EXPECT_NE(op, nullptr);
    }
    // Where these stay empty SDL takes its own software paths.
    for (auto op :
         {(void*)device->ToggleFullScreen, (void*)device->CreateYUVOverlay,
          (void*)device->CheckHWBlit, (void*)device->FillHWRect, (void*)device->SetHWColorKey,
          (void*)device->SetHWAlpha, (void*)device->FlipHWSurface, (void*)device->SetGamma,
          (void*)device->GetGammaRamp, (void*)device->SetCaption, (void*)device->GrabInput}) {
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
    ASSERT_NE(device->hidden->SDL_modelist[2], nullptr);
    EXPECT_EQ(device->hidden->SDL_modelist[3], nullptr);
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

// Largest first; SDL takes any size up to the largest (handles_any_size), so
// SDL_VideoModeOK accepts exactly the sizes up to 1280x960.
TEST_F(SlcdVideoTest, ListModesOffersUpTo1280x960AtEveryDepthItConverts) {
    createAndInit();
    EXPECT_EQ(device->handles_any_size, 1);
    SDL_PixelFormat asked{};
    for (Uint8 bpp : {1, 4, 12, 31}) {
        asked.BitsPerPixel = bpp;
        EXPECT_EQ(device->ListModes(device, &asked, 0), nullptr) << int(bpp) << " bits";
    }
    for (Uint8 bpp : {8, 15, 16, 24, 32}) {
        asked.BitsPerPixel = bpp;
        SDL_Rect** modes = device->ListModes(device, &asked, SDL_FULLSCREEN | SDL_HWSURFACE);
        ASSERT_NE(modes, nullptr) << int(bpp) << " bits";
        const int sizes[][2] = {{1280, 960}, {640, 480}, {320, 240}};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(modes[i], nullptr) << i;
            EXPECT_EQ(modes[i]->x, 0);
            EXPECT_EQ(modes[i]->y, 0);
            EXPECT_EQ(modes[i]->w, sizes[i][0]);
            EXPECT_EQ(modes[i]->h, sizes[i][1]);
        }
        EXPECT_EQ(modes[3], nullptr);
    }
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

TEST_F(SlcdVideoTest, SetVideoModeRefusesWhatItCannotShowAndLeavesTheScreenAlone) {
    struct Case {
        int w, h, bpp;
    };
    const Case cases[] = {{1281, 960, 32}, {1280, 961, 16}, {1600, 1200, 8}, {0, 0, 32},
                          {320, 0, 16},   {320, 240, 0},  {320, 240, 12}, {320, 240, 4}};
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

// Any other mode: a software surface of its own, in the size and depth asked
// for, with the panel cleared to black around it.
TEST_F(SlcdVideoTest, OtherModesGetAShadowSurfaceOfTheirOwn) {
    struct Case {
        int w, h, bpp;
        Uint32 asked, kept;
        int pitch;
        Uint32 rmask, gmask, bmask;
    };
    const Case cases[] = {
        {320, 240, 16, 0, 0, 640, 0xF800, 0x07E0, 0x001F},
        {160, 120, 15, SDL_HWSURFACE | SDL_DOUBLEBUF, 0, 320, 0x7C00, 0x03E0, 0x001F},
        {640, 480, 8, SDL_FULLSCREEN, SDL_FULLSCREEN | SDL_HWPALETTE, 640, 0, 0, 0},
        {101, 77, 24, 0, 0, 304, 0xFF0000, 0xFF00, 0xFF},
        {400, 300, 32, SDL_FULLSCREEN | SDL_DOUBLEBUF, SDL_FULLSCREEN, 1600, 0xFF0000, 0xFF00,
         0xFF},
        {33, 9, 8, 0, SDL_HWPALETTE, 36, 0, 0, 0},
    };
    createAndInit();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" +
                     std::to_string(c.bpp));
        std::fill(fw.framebuffer.begin(), fw.framebuffer.end(), 0x5A);
        ASSERT_EQ(setMode(c.w, c.h, c.bpp, c.asked), &screen);
        EXPECT_EQ(screen.w, c.w);
        EXPECT_EQ(screen.h, c.h);
        EXPECT_EQ(screen.pitch, c.pitch);
        EXPECT_EQ(screen.flags, c.kept);
        ASSERT_NE(screen.pixels, nullptr);
        EXPECT_NE(screen.pixels, fw.framebuffer.data());
        EXPECT_EQ(device->hidden->buffer, screen.pixels);
        ASSERT_NE(screen.format, nullptr);
        EXPECT_EQ(screen.format->BitsPerPixel, c.bpp);
        EXPECT_EQ(screen.format->Rmask, c.rmask);
        EXPECT_EQ(screen.format->Gmask, c.gmask);
        EXPECT_EQ(screen.format->Bmask, c.bmask);
        EXPECT_EQ(screen.format->palette != nullptr, c.bpp == 8);
        EXPECT_TRUE(std::all_of(fw.framebuffer.begin(), fw.framebuffer.end(),
                                [](uint8_t b) { return b == 0; }));
    }
    // Back to the panel's mode: the framebuffer again, in the panel's format,
    // and the shadow given back (TearDown sees the heap).
    ASSERT_EQ(setMode(320, 240, 32, 0), &screen);
    EXPECT_EQ(screen.pixels, fw.framebuffer.data());
    EXPECT_EQ(screen.pitch, 1280);
    EXPECT_EQ(screen.format->BitsPerPixel, 32);
    EXPECT_EQ(screen.format->Rmask, 0x00FF0000u);
    EXPECT_EQ(device->hidden->buffer, nullptr);
    device->free(device);
    device = nullptr;
}

TEST_F(SlcdVideoTest, AShadowModeTheHeapCannotHoldIsRefusedAndKeepsNothing) {
    // The shadow's pixels, then the 16-bit table.
    for (int failing : {1, 2}) {
        SCOPED_TRACE("allocation " + std::to_string(failing) + " failing");
        createAndInit();
        ASSERT_EQ(setMode(320, 240, 32, 0), &screen);
        const size_t held = fw.heapBlocks.size();
        sdl.errorCode = -1;
        fw.failing = {fw.allocations + failing};
        EXPECT_EQ(setMode(640, 480, 16, 0), nullptr);
        EXPECT_EQ(sdl.errorCode, SDL_ENOMEM);
        EXPECT_EQ(fw.heapBlocks.size(), held);
        EXPECT_EQ(screen.pixels, fw.framebuffer.data()) << "the screen stays as it was";
        fw.failing.clear();
        device->free(device);
        device = nullptr;
    }
}

// A 16-bit mode centred on the panel: an update converts its rectangles,
// and only those, and flushes once.
TEST_F(SlcdVideoTest, AnUpdateConvertsItsRectanglesOntoThePanel) {
    createAndInit();
    ASSERT_EQ(setMode(160, 120, 16, 0), &screen);
    Uint16* pixels = static_cast<Uint16*>(screen.pixels);
    std::fill(pixels, pixels + 160 * 120, Uint16(0xF800)); // full red
    pixels[0] = 0x001F;                                     // full blue
    SDL_Rect rects[2] = {{0, 0, 2, 1}, {150, 110, 20, 20}}; // the second reaches past the edge
    device->UpdateRects(device, 2, rects);
    EXPECT_EQ(fw.flushes, 1);
    auto panel = [](int x, int y) {
        uint32_t p;
        std::memcpy(&p, &fw.framebuffer[(size_t(y) * 320 + x) * 4], 4);
        return p;
    };
    EXPECT_EQ(panel(80, 60), 0x0000FFu);
    EXPECT_EQ(panel(81, 60), 0xFF0000u);
    EXPECT_EQ(panel(82, 60), 0u) << "outside the rectangles";
    EXPECT_EQ(panel(80 + 159, 60 + 119), 0xFF0000u);
    EXPECT_EQ(panel(80 + 160, 60 + 119), 0u) << "right of the screen";
    EXPECT_EQ(panel(80 + 149, 60 + 110), 0u);
    EXPECT_EQ(panel(80 + 150, 60 + 110), 0xFF0000u);
}

// The palette is the panel's: a change shows at the next update, however
// small its rectangles, since a hardware palette changes the whole picture.
TEST_F(SlcdVideoTest, APaletteChangeRedrawsTheWholeScreenAtTheNextUpdate) {
    createAndInit();
    ASSERT_EQ(setMode(640, 480, 8, 0), &screen);
    std::memset(screen.pixels, 3, 640 * 480);
    SDL_Color colors[4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {10, 20, 30, 0}};
    EXPECT_EQ(device->SetColors(device, 0, 4, colors), 1);
    SDL_Rect none = {0, 0, 0, 0};
    device->UpdateRects(device, 1, &none);
    auto panel = [](int x, int y) {
        uint32_t p;
        std::memcpy(&p, &fw.framebuffer[(size_t(y) * 320 + x) * 4], 4);
        return p;
    };
    EXPECT_EQ(panel(0, 0), 0x0A141Eu);
    EXPECT_EQ(panel(319, 239), 0x0A141Eu);
    colors[3] = {255, 0, 128, 0};
    device->SetColors(device, 3, 1, &colors[3]);
    EXPECT_EQ(panel(100, 100), 0x0A141Eu) << "not before the update";
    SDL_Rect corner = {0, 0, 2, 2};
    device->UpdateRects(device, 1, &corner);
    EXPECT_EQ(panel(100, 100), 0xFF0080u);
    std::memset(screen.pixels, 0, 640 * 480);
    device->UpdateRects(device, 1, &corner);
    EXPECT_EQ(panel(0, 0), 0u);
    EXPECT_EQ(panel(1, 1), 0xFF0080u) << "no palette change: the rectangle alone";
}

// A fade done with palette changes and delays alone: from the second change
// without an update between, each change shows at once, until an update
// follows a change again.
TEST_F(SlcdVideoTest, PaletteChangesWithoutUpdatesShowAtOnce) {
    createAndInit();
    ASSERT_EQ(setMode(320, 240, 8, 0), &screen);
    std::memset(screen.pixels, 1, 320 * 240);
    auto panel = [](int x, int y) {
        uint32_t p;
        std::memcpy(&p, &fw.framebuffer[(size_t(y) * 320 + x) * 4], 4);
        return p;
    };
    SDL_Color grey = {40, 40, 40, 0};
    device->SetColors(device, 1, 1, &grey);
    device->SetColors(device, 1, 1, &grey);
    EXPECT_EQ(fw.flushes, 0) << "nothing of the mode shown yet";
    SDL_Rect one = {0, 0, 1, 1};
    device->UpdateRects(device, 1, &one);
    grey = {50, 50, 50, 0};
    device->SetColors(device, 1, 1, &grey);
    EXPECT_EQ(fw.flushes, 1);
    for (Uint8 level : {60, 70, 80}) {
        grey = {level, level, level, 0};
        device->SetColors(device, 1, 1, &grey);
        EXPECT_EQ(panel(5, 5), 0x010101u * level);
    }
    EXPECT_EQ(fw.flushes, 4);
    device->UpdateRects(device, 1, &one);
    EXPECT_EQ(fw.flushes, 5);
    // Changed, then updated: one flush a frame again.
    for (Uint8 level : {90, 100}) {
        grey = {level, level, level, 0};
        device->SetColors(device, 1, 1, &grey);
        device->UpdateRects(device, 1, &one);
        EXPECT_EQ(panel(5, 5), 0x010101u * level);
    }
    EXPECT_EQ(fw.flushes, 7);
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

// SDL draws its own arrow into the screen unless the driver shows a cursor:
// the driver takes SDL's arrow and draws nothing, the finger being the
// pointer. Where SDL's arrow updated the screen (appearing, going), the panel
// is shown as it is. A cursor a program makes is left to SDL, which draws it.
TEST_F(SlcdVideoTest, SdlsArrowIsTakenAndNeverDrawn) {
    createAndInit();
    std::fill(fw.framebuffer.begin(), fw.framebuffer.end(), 0x11);
    Uint8 data[32] = {}, mask[32] = {};
    EXPECT_EQ(device->CreateWMCursor(device, data, mask, 16, 16, 0, 0), nullptr)
        << "a program's own cursor";
    std::memcpy(data, default_cdata, sizeof data);
    std::memcpy(mask, default_cmask, sizeof mask);
    EXPECT_EQ(device->CreateWMCursor(device, data, mask, 16, 16, 1, 0), nullptr)
        << "the arrow's picture with another hot spot";
    WMcursor* cursor = device->CreateWMCursor(device, data, mask, 16, 16, 0, 0);
    EXPECT_NE(cursor, nullptr);
    EXPECT_EQ(device->ShowWMCursor(device, cursor), 1);
    EXPECT_EQ(fw.flushes, 1);
    EXPECT_EQ(device->ShowWMCursor(device, cursor), 1);
    EXPECT_EQ(fw.flushes, 1) << "shown already";
    EXPECT_EQ(device->ShowWMCursor(device, nullptr), 1);
    EXPECT_EQ(device->ShowWMCursor(device, nullptr), 1);
    EXPECT_EQ(fw.flushes, 2);
    device->FreeWMCursor(device, cursor);
    EXPECT_TRUE(std::all_of(fw.framebuffer.begin(), fw.framebuffer.end(),
                            [](uint8_t b) { return b == 0x11; }));
}

TEST_F(SlcdVideoTest, PaletteAndHardwareSurfaceAnswers) {
    createAndInit();
    SDL_Color colors[2] = {};
    SDL_Surface other{};
    EXPECT_EQ(device->SetColors(device, 0, 2, colors), 1);
    EXPECT_EQ(device->AllocHWSurface(device, &other), -1);
    EXPECT_EQ(device->LockHWSurface(device, &other), 0);
}

// ---- gamma ----

uint32_t pixelAt(const std::vector<uint8_t>& frame, int x, int y) {
    uint32_t p;
    std::memcpy(&p, &frame[(size_t(y) * 320 + x) * 4], 4);
    return p;
}

// SDL's three ramps of 256 entries; red doubled (clipped), green as it is,
// blue inverted.
std::vector<Uint16> testRamps() {
    std::vector<Uint16> ramps(768);
    for (int i = 0; i < 256; i++) {
        const int red = std::min(255, 2 * i);
        ramps[i] = static_cast<Uint16>(red << 8 | red);
        ramps[256 + i] = static_cast<Uint16>(i << 8 | i);
        ramps[512 + i] = static_cast<Uint16>((255 - i) << 8);
    }
    return ramps;
}

std::vector<Uint16> identityRamps() {
    std::vector<Uint16> ramps(768);
    for (int i = 0; i < 768; i++) {
        ramps[i] = static_cast<Uint16>((i % 256) << 8 | (i % 256));
    }
    return ramps;
}

// Every depth but 8 bits (whose palette SDL ramps itself) takes its panel
// pixels through the ramp: the shadow modes as they convert, the panel's own
// mode for each flush only, the program's pixels left as it drew them.
TEST_F(SlcdVideoTest, TheRampTakesEachChannelThroughItsTableInEveryMode) {
    const struct {
        int w, h, bpp;
        uint32_t drawn; // a pixel of the screen's format
        uint32_t onPanel;
    } cases[] = {
        {320, 240, 32, 0x00406080, 0x80607F},
        {640, 480, 32, 0x00406080, 0x80607F},
        {160, 120, 16, 0x4210, 0x84417B}, // 5-6-5 (8, 16, 16) widened to (66, 65, 132)
        {1280, 960, 16, 0xFFFF, 0xFFFF00},
        {200, 100, 24, 0x00406080, 0x80607F},
    };
    const std::vector<Uint16> ramps = testRamps();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.bpp));
        SetUp();
        createAndInit();
        ASSERT_EQ(setMode(c.w, c.h, c.bpp, 0), &screen);
        const int bytes = (c.bpp + 7) / 8;
        for (int y = 0; y < c.h; y++) {
            for (int x = 0; x < c.w; x++) {
                std::memcpy(static_cast<uint8_t*>(screen.pixels) + y * screen.pitch + x * bytes,
                            &c.drawn, bytes);
            }
        }
        const std::vector<uint8_t> drawn(static_cast<uint8_t*>(screen.pixels),
                                         static_cast<uint8_t*>(screen.pixels) +
                                             size_t(screen.pitch) * c.h);
        EXPECT_EQ(device->SetGammaRamp(device, const_cast<Uint16*>(ramps.data())), 0);
        SDL_Rect all = {0, 0, static_cast<Uint16>(c.w), static_cast<Uint16>(c.h)};
        device->UpdateRects(device, 1, &all);
        EXPECT_EQ(pixelAt(fw.flushed, 160, 120), c.onPanel);
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), static_cast<uint8_t*>(screen.pixels)))
            << "the program's pixels changed";
        device->VideoQuit(device);
        device->free(device);
        device = nullptr;
    }
}

// The identity is no table and no room kept: a program that sets it back
// pays nothing again; in the panel's mode its pixels are flushed as they are.
TEST_F(SlcdVideoTest, TheIdentityRampCostsNothing) {
    createAndInit();
    ASSERT_EQ(setMode(320, 240, 32, 0), &screen);
    const size_t held = fw.heapBlocks.size();
    const std::vector<Uint16> identity = identityRamps(), ramps = testRamps();
    EXPECT_EQ(device->SetGammaRamp(device, const_cast<Uint16*>(identity.data())), 0);
    EXPECT_EQ(fw.heapBlocks.size(), held);
    EXPECT_EQ(device->hidden->gamma, nullptr);
    EXPECT_EQ(device->SetGammaRamp(device, const_cast<Uint16*>(ramps.data())), 0);
    EXPECT_EQ(fw.heapBlocks.size(), held + 2) << "the table and the room for the program's pixels";
    EXPECT_EQ(device->SetGammaRamp(device, const_cast<Uint16*>(identity.data())), 0);
    EXPECT_EQ(fw.heapBlocks.size(), held);
    std::fill(fw.framebuffer.begin(), fw.framebuffer.end(), 0x40);
    device->UpdateRects(device, 0, nullptr);
    EXPECT_EQ(pixelAt(fw.flushed, 0, 0), 0x40404040u);
}

// A new ramp changes the whole picture: the next update converts all of the
// screen, however small its rectangles; a second change before an update
// shows at once, as palette changes do (a fade done with the ramp alone).
TEST_F(SlcdVideoTest, ARampChangeShowsTheWholeScreenAtTheNextUpdateOrAtOnce) {
    createAndInit();
    ASSERT_EQ(setMode(640, 480, 16, 0), &screen);
    Uint16* pixels = static_cast<Uint16*>(screen.pixels);
    std::fill(pixels, pixels + 640 * 480, Uint16(0x0010)); // blue 16 of 31 -> 132
    SDL_Rect corner = {0, 0, 2, 2};
    const std::vector<Uint16> ramps = testRamps(), identity = identityRamps();
    EXPECT_EQ(device->SetGammaRamp(device, const_cast<Uint16*>(ramps.data())), 0);
    EXPECT_EQ(fw.flushes, 0) << "nothing of the mode shown yet";
    device->UpdateRects(device, 1, &corner);
    EXPECT_EQ(pixelAt(fw.flushed, 319, 239), 0x00007Bu) << "all of it, through the ramp";
    EXPECT_EQ(device->SetGammaRamp(device, const_cast<Uint16*>(identity.data())), 0);
    EXPECT_EQ(fw.flushes, 1) << "waits for the next update";
    device->UpdateRects(device, 1, &corner);
    EXPECT_EQ(pixelAt(fw.flushed, 200, 200), 0x000084u);
    EXPECT_EQ(device->SetGammaRamp(device, const_cast<Uint16*>(ramps.data())), 0);
    EXPECT_EQ(device->SetGammaRamp(device, const_cast<Uint16*>(identity.data())), 0);
    EXPECT_EQ(fw.flushes, 3) << "the second change without an update shows at once";
    EXPECT_EQ(pixelAt(fw.flushed, 200, 200), 0x000084u);
}

// SDL keeps the program's ramp across modes (an 8-bit one ramps its palette
// instead): a mode set later takes it from SDL's record.
TEST_F(SlcdVideoTest, AModeTakesTheRampSdlKeeps) {
    createAndInit();
    std::vector<Uint16> ramps = testRamps();
    device->gamma = ramps.data();
    ASSERT_EQ(setMode(320, 240, 8, 0), &screen);
    EXPECT_EQ(device->hidden->gamma, nullptr) << "SDL ramps the palette";
    ASSERT_EQ(setMode(320, 240, 32, 0), &screen);
    std::fill(fw.framebuffer.begin(), fw.framebuffer.end(), 0x10);
    device->UpdateRects(device, 0, nullptr);
    EXPECT_EQ(pixelAt(fw.flushed, 5, 5), 0x2010EFu);
    EXPECT_EQ(pixelAt(fw.framebuffer, 5, 5), 0x10101010u);
    device->gamma = nullptr;
}

// In the panel's mode a ramp needs room for the program's pixels while the
// ramped frame is flushed; without it the ramp is refused, nothing is kept
// and the panel shows the program's pixels as they are.
TEST_F(SlcdVideoTest, ARampTheHeapCannotHoldIsRefused) {
    createAndInit();
    ASSERT_EQ(setMode(320, 240, 32, 0), &screen);
    const size_t held = fw.heapBlocks.size();
    const std::vector<Uint16> ramps = testRamps();
    fw.failing = {fw.allocations + 2};
    sdl.errorCode = -1;
    EXPECT_EQ(device->SetGammaRamp(device, const_cast<Uint16*>(ramps.data())), -1);
    EXPECT_EQ(sdl.errorCode, SDL_ENOMEM);
    EXPECT_EQ(fw.heapBlocks.size(), held);
    std::fill(fw.framebuffer.begin(), fw.framebuffer.end(), 0x10);
    device->UpdateRects(device, 0, nullptr);
    EXPECT_EQ(pixelAt(fw.flushed, 5, 5), 0x10101010u);
}

} // namespace
