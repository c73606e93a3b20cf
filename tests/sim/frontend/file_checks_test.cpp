/*
 * Tests the frontend's file helpers. readFileBytes and checkWritable report failures as Error
 * messages naming the purpose, the path and the system's reason. printable escapes control bytes
 * and broken UTF-8 while leaving valid text alone. PNG writing, reading and comparing are checked
 * on a 320×240 frame.
 */
#include "temp_dir.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/file_bytes.h"
#include "vandro/frontend/picture_compare.h"
#include "vandro/frontend/png_writer.h"
#include "vandro/frontend/printable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

using namespace vandro::frontend;

namespace {

// Runs f and returns its Error text, or "no error", so a missing throw shows up as a readable
// mismatch.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(InputFiles, SayWhyTheyCannotBeRead) {
    TempDir dir;
    writeFile(dir.file("script.txt"), "100ms A\n");
    EXPECT_EQ(readFileBytes(dir.file("script.txt"), "input script"), "100ms A\n");
    // The message takes the form: cannot read <purpose> '<path>': <system reason>.
    EXPECT_EQ(errorOf([&] { readFileBytes(dir.file("none"), "input script"); }),
              "cannot read input script '" + dir.file("none") + "': No such file or directory");
    ::mkdir(dir.file("folder").c_str(), 0755);
    // A directory is refused as well, with the system's reason for it.
    EXPECT_EQ(errorOf([&] { readFileBytes(dir.file("folder"), "the module"); }),
              "cannot read the module '" + dir.file("folder") + "': Is a directory");
}

TEST(OutputFiles, AreTriedWithoutLeavingOrDamagingAnything) {
    TempDir dir;
    // For a file that does not exist, checkWritable creates it to try and then removes it.
    checkWritable(dir.file("new.json"), "the report");
    EXPECT_NE(::access(dir.file("new.json").c_str(), F_OK), 0) << "a file made to try is removed";
    writeFile(dir.file("old.wav"), "kept");
    // An existing file is tried without truncating it, so its content must survive.
    checkWritable(dir.file("old.wav"), "the sound file");
    EXPECT_EQ(readFile(dir.file("old.wav")), "kept");

    // A missing parent folder is reported, not created.
    EXPECT_EQ(errorOf([&] { checkWritable(dir.file("no/such.json"), "the report"); }),
              "cannot write the report '" + dir.file("no/such.json") +
                  "': No such file or directory");
    ::mkdir(dir.file("folder").c_str(), 0755);
    EXPECT_EQ(errorOf([&] { checkWritable(dir.file("folder"), "the recording"); }),
              "cannot write the recording '" + dir.file("folder") + "': Is a directory");
}

TEST(Printable, EscapesWhatWouldGarbleATerminal) {
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "bad time 'x'", "bad time 'x'"},
        {"lines and tabs stay", "a\n\tb", "a\n\tb"},
        {"escape sequence", "\x1b[2J", "\\x1B[2J"},
        {"utf-8 stays", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"lone high byte", "a\xE6z", "a\\xE6z"},
        {"cut sequence at the end", "a\xC3", "a\\xC3"},
        {"nul and delete", std::string("a\0\x7F", 3), "a\\x00\\x7F"},
    };
    // Newline and tab pass through, as do complete UTF-8 sequences. Other control bytes, DEL and
    // bytes that do not form a complete sequence become \xNN in uppercase hex.
    for (const auto& c : cases)
        EXPECT_EQ(printable(c.text), c.shown) << c.name;
}

class PictureFiles : public ::testing::Test {
  protected:
    // A panel-sized frame of one colour, so each changed pixel stands alone.
    std::vector<uint32_t> frame = std::vector<uint32_t>(320 * 240, 0x102030);
    TempDir dir;
};

TEST_F(PictureFiles, ComparingCountsTheDifferingPixelsAndMarksThemInRed) {
    writePng(dir.file("expected.png"), FrameView::panel(frame.data()));
    const Picture expected = readPng(dir.file("expected.png"));
    ASSERT_EQ(expected.width, 320);
    ASSERT_EQ(expected.height, 240);
    // The PNG round trip must be exact, leaving no pixel different.
    EXPECT_EQ(comparePictures(expected, FrameView::panel(frame.data())).pixels, 0u);

    frame[5] = 0x102031;               // one step of blue is a difference
    frame[239 * 320 + 319] = 0xFFFFFF; // and so is the last pixel
    const PictureDifference d = comparePictures(expected, FrameView::panel(frame.data()));
    EXPECT_EQ(d.pixels, 2u);
    EXPECT_EQ(d.diff.pixels[5], 0xFF0000u);
    EXPECT_EQ(d.diff.pixels[239 * 320 + 319], 0xFF0000u);
    // Unchanged pixels are dimmed to a quarter: 0x10/4 = 0x04, 0x20/4 = 0x08, 0x30/4 = 0x0C.
    EXPECT_EQ(d.diff.pixels[6], 0x04080Cu) << "the rest is the picture, dimmed";
}

TEST_F(PictureFiles, APictureOfAnotherSizeDiffersEverywhere) {
    std::vector<uint32_t> small(10 * 10, 0x102030);
    writePng(dir.file("small.png"), {small.data(), 10, 10, 40});
    const PictureDifference d =
        comparePictures(readPng(dir.file("small.png")), FrameView::panel(frame.data()));
    // When the sizes differ, every pixel of the 320×240 frame counts as different.
    EXPECT_EQ(d.pixels, 320u * 240u);
}

TEST_F(PictureFiles, AFileThatIsNoPngIsRefusedWithItsName) {
    writeFile(dir.file("fake.png"), "GIF89a not a png");
    const std::string message = errorOf([&] { readPng(dir.file("fake.png")); });
    // The message names the purpose, the path and why the file was refused.
    EXPECT_NE(message.find("cannot read expected picture '" + dir.file("fake.png") +
                           "': not a PNG picture"),
              std::string::npos)
        << message;
    // A missing file is reported with the system's reason.
    EXPECT_NE(errorOf([&] { readPng(dir.file("none.png")); }).find("No such file"),
              std::string::npos);
}
