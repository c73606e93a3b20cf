#include "vandro/sim/drive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using vandro::sim::Drive;

class DriveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vandro-drive-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "game" / "Sub");
        fs::create_directories(root_ / "other");
        std::ofstream(root_ / "game" / "Data.bin") << "x";
        std::ofstream(root_ / "other" / "secret") << "x";
        fs::create_symlink(root_ / "other" / "secret", root_ / "game" / "link-out");
        fs::create_symlink(root_ / "other", root_ / "game" / "folder-out");
        fs::create_symlink(root_ / "game" / "Data.bin", root_ / "game" / "link-in");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(DriveTest, NamesInsideTheFolderResolve) {
    const Drive drive(root_ / "game");
    struct Case {
        const char* path;
        const char* host; // relative to the folder
    } cases[] = {
        {"A:\\GAME\\Data.bin", "Data.bin"},
        {"a:/game/DATA.BIN", "Data.bin"}, // letters compare without case
        {"Data.bin", "Data.bin"},         // relative: the module's folder
        {"A:\\GAME\\Sub\\..\\.\\Data.bin", "Data.bin"},
        {"A:\\GAME\\\\sub\\", "Sub"},
        {"A:\\GAME\\new.txt", "new.txt"}, // need not exist yet
        {"A:\\GAME\\link-in", "link-in"}, // a link that stays inside
    };
    for (const Case& c : cases) {
        const auto place = drive.resolve(c.path);
        ASSERT_TRUE(place) << c.path;
        EXPECT_EQ(place->host, root_ / "game" / c.host) << c.path;
    }
    EXPECT_TRUE(drive.resolve("A:\\")->isRoot);
    EXPECT_TRUE(drive.resolve("A:\\game")->isFolder);
}

TEST_F(DriveTest, NothingOutsideTheFolderCanBeNamed) {
    const Drive drive(root_ / "game");
    const char* outside[] = {
        "A:\\GAME\\..\\other\\secret",
        "A:\\GAME\\..\\..\\..\\etc\\passwd",
        "..\\other\\secret",
        "A:\\..",
        "A:\\other\\secret",
        "\\other\\secret",
        "C:\\GAME\\Data.bin",
        "A:\\GAME\\link-out",
        "A:\\GAME\\folder-out\\secret",
        "A:\\GAMES\\Data.bin",
    };
    for (const char* path : outside)
        EXPECT_FALSE(drive.resolve(path)) << path;
}

TEST(DriveText, Latin1RoundTripsThroughUtf8) {
    const std::string latin1 = "caf\xE9 \xFC";
    EXPECT_EQ(vandro::sim::latin1ToUtf8(latin1), "caf\xC3\xA9 \xC3\xBC");
    EXPECT_EQ(vandro::sim::utf8ToLatin1("caf\xC3\xA9 \xC3\xBC"), latin1);
    EXPECT_EQ(vandro::sim::utf8ToLatin1("\xE2\x82\xAC"), "?"); // the euro sign is no Latin-1
}
