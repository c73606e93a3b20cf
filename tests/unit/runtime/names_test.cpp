#include "fixture.h"

#include <cerrno>
#include <cstring>

namespace {

using NamesTest = ModuleFolderTest;

TEST_F(NamesTest, StatOfADriveAsksNothing) {
    for (const char* drive : {"A:", "A:\\", "b:/"}) {
        struct rt_stat record;
        std::memset(&record, 0xFF, sizeof record);
        EXPECT_EQ(rt_stat(drive, &record), 0) << drive;
        EXPECT_EQ(record.st_mode, 16u);
        EXPECT_EQ(record.st_size, 0);
        EXPECT_EQ(record.st_mtime, 0);
        EXPECT_EQ(record.FAKE_STAT, 0);
    }
    EXPECT_TRUE(fw().stats.empty());
}

TEST_F(NamesTest, StatOfAFileReadsSizeAndTime) {
    fw().files["A:\\GAME\\data\\f.bin"] = std::vector<uint8_t>(300);
    struct rt_stat record;
    EXPECT_EQ(rt_stat("data/./f.bin", &record), 0);
    EXPECT_EQ(fw().stats.back(), "A:\\GAME\\data\\f.bin");
    EXPECT_EQ(record.st_mode, 1u);
    EXPECT_EQ(record.st_size, 300);
    EXPECT_EQ(record.st_mtime, 0x12345678);
    EXPECT_EQ(record.FAKE_STAT, 0);
    EXPECT_TRUE(fw().held.empty());
}

TEST_F(NamesTest, StatFailures) {
    struct rt_stat record;
    fw().statResult = -5;
    EXPECT_EQ(rt_stat("missing", &record), -5) << "the firmware's status is passed on";
    EXPECT_EQ(record.st_mode, 0u);
    EXPECT_EQ(rt_stat("/abs", &record), -1);
    EXPECT_EQ(rt_stat(nullptr, &record), -1);
    EXPECT_EQ(rt_stat("x", nullptr), -1);
    fw().failMallocAt = 1;
    EXPECT_EQ(rt_stat("x", &record), -1) << "an unresolved name is not asked for";
    EXPECT_EQ(fw().stats.size(), 1u);
}

TEST_F(NamesTest, MkdirRemoveRenameResolveOrFallBack) {
    fw().nameResult = 3;
    EXPECT_EQ(rt_mkdir("saves/slot", 0777), 3);
    EXPECT_EQ(rt_remove("/raw"), 3);
    errno = 0;
    EXPECT_EQ(rt_rename("a.txt", "b/../c.txt"), 3);
    EXPECT_EQ(errno, 1);
    EXPECT_EQ(fw().mkdirs, std::vector<std::string>{"A:\\GAME\\saves\\slot"});
    EXPECT_EQ(fw().removes, std::vector<std::string>{"/raw"});
    EXPECT_EQ(fw().renames.back(),
              std::make_pair(std::string("A:\\GAME\\a.txt"), std::string("A:\\GAME\\c.txt")));
    fw().nameResult = 0;
    errno = 0;
    EXPECT_EQ(rt_rename("x", "y"), 0);
    EXPECT_EQ(errno, 0);
    fw().failMallocAt = 1;
    EXPECT_EQ(rt_remove("plain"), 0);
    EXPECT_EQ(fw().removes.back(), "plain") << "with no room, the name is used as given";
    EXPECT_TRUE(fw().held.empty());
}

} // namespace
