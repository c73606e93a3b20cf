// Images the loader must refuse with one clear line, never a crash.
#include "program_run.h"

#include "vandro/sim/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace vandro::sim;

namespace {

// Overwrites the first occurrence of `from` in place with `to` and returns false when `from` is
// absent. It copies to.size() bytes, so every caller passes strings of equal length and the image
// keeps its size and offsets.
bool replace(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    if (at == bytes.end())
        return false;
    std::copy(to.begin(), to.end(), at);
    return true;
}

// Reads a little-endian 32-bit value at byte offset `at`. The top byte is widened to uint32_t
// before the 24-bit shift so its high bit never lands in a signed int.
uint32_t word(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Stores `value` little-endian, low byte first, which is the inverse of word.
void setWord(std::vector<uint8_t>& b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Returns the LoadError text for an image, or an empty string when load accepts it. Other
// exception types are not caught and fail the test.
std::string loadError(const std::vector<uint8_t>& image) {
    simtest::RecordingHost host;
    std::ostringstream log;
    Machine machine({}, host, log, ".");
    try {
        machine.load(image, "x.app");
    } catch (const LoadError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(Loader, RefusesBrokenImagesWithOneLine) {
    const auto good = simtest::readImage(simtest::programImage("basics"));
    if (good.empty())
        GTEST_SKIP() << "build the console tree first";
    // The unedited image must load, so each failure below comes from its single edit.
    ASSERT_EQ(loadError(good), "");

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        const char* mentions;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}, "bad module image"});
    cases.push_back({"not an ELF file", std::vector<uint8_t>(4096, 0x5A), "bad module image"});
    cases.push_back(
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 200), "bad module image"});
    // Both 12-character strings include the terminating NUL, so only the whole name matches and
    // the renamed import stays a C string of the same length.
    auto unknown = good;
    ASSERT_TRUE(
        replace(unknown, std::string("OSTaskQuery\0", 12), std::string("OSTaskQuerz\0", 12)));
    cases.push_back({"unknown import", unknown, "OSTaskQuerz"});
    auto noTable = good;
    ASSERT_TRUE(replace(noTable, ".import_table", ".import_tablz"));
    cases.push_back({"missing import table", noTable, "import_table"});
    auto outside = good;
    // Offset 28 of a 32-bit ELF header holds e_phoff. In the first program header, +8 is p_vaddr
    // and +12 is p_paddr.
    const uint32_t phoff = word(good, 28);
    setWord(outside, phoff + 8, 0x20000000);  // first segment's address
    setWord(outside, phoff + 12, 0x20000000); // and its physical one
    cases.push_back({"segment outside guest RAM", outside, "bad module image"});

    for (const Case& c : cases) {
        const std::string message = loadError(c.image);
        EXPECT_NE(message.find(c.mentions), std::string::npos) << c.what << ": " << message;
        // A single line means the message holds no newline anywhere.
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.what << ": " << message;
    }
}
