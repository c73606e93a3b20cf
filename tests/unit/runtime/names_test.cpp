/*
 * Checks the runtime's name functions (stat, lstat, fstat, mkdir, remove, rename) with the module
 * folder A:\GAME\, so relative names reach the firmware resolved into it. Each test sets the
 * fake's files and statuses, calls the rt_ function, then reads the names the fake recorded and
 * the errno left behind.
 */
#include "fixture.h"

#include <cerrno>
#include <cstring>

namespace {

class NamesTest : public ModuleFolderTest {
  protected:
    void SetUp() override {
        ModuleFolderTest::SetUp();
        // With a nonzero status, any name absent from the fake's files reads as missing.
        fw().statResult = -1; // a missing name
    }
};

TEST_F(NamesTest, StatOfADriveAsksNothing) {
    for (const char* drive : {"A:", "A:\\", "b:/"}) {
        struct stat record;
        // Filling with 0xFF shows that each checked field is written, not left over from the
        // stack.
        std::memset(&record, 0xFF, sizeof record);
        EXPECT_EQ(rt_stat(drive, &record), 0) << drive;
        EXPECT_TRUE(S_ISDIR(record.st_mode));
        EXPECT_EQ(record.st_size, 0);
        EXPECT_EQ(record.st_mtime, 0);
    }
    EXPECT_TRUE(fw().stats.empty());
}

TEST_F(NamesTest, StatOfAFileReadsSizeAndTime) {
    fw().files["A:\\GAME\\data\\f.bin"] = std::vector<uint8_t>(300);
    struct stat record;
    EXPECT_EQ(rt_stat("data/./f.bin", &record), 0);
    EXPECT_EQ(fw().stats.back(), "A:\\GAME\\data\\f.bin");
    EXPECT_TRUE(S_ISREG(record.st_mode));
    EXPECT_EQ(record.st_mode & 0777, 0666u);
    EXPECT_EQ(record.st_size, 300);
    EXPECT_EQ(record.st_mtime, 0x12345678);
    EXPECT_EQ(record.st_nlink, 1u);
    struct stat again;
    EXPECT_EQ(rt_lstat("data/f.bin", &again), 0) << "no links: lstat is stat";
    EXPECT_EQ(again.st_ino, record.st_ino);
    // The resolved name's block is freed before stat returns.
    EXPECT_TRUE(fw().held.empty());
}

TEST_F(NamesTest, StatFailuresSayWhy) {
    struct stat record;
    errno = 0;
    EXPECT_EQ(rt_stat("missing", &record), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(rt_stat("/abs", &record), -1);
    fw().failMallocAt = 1;
    EXPECT_EQ(rt_stat("x", &record), -1) << "an unresolved name is not asked for";
    // Only missing reached the firmware: /abs is not resolved, and x failed to resolve when its
    // block was refused.
    EXPECT_EQ(fw().stats.size(), 1u);
}

// fstat of a descriptor that fileno gave a stream: the size of the open file,
// wherever it stands.
TEST_F(NamesTest, FstatOfAnOpenFile) {
    fw().files["A:\\GAME\\f.txt"] = std::vector<uint8_t>(12, 'x');
    RtFile* f = rt_fopen("f.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(rt_fgetc(f), 'x');
    struct stat record;
    // The size comes from the open file, after one byte was read, not from the position.
    EXPECT_EQ(rt_fstat(rt_fileno(f), &record), 0);
    EXPECT_TRUE(S_ISREG(record.st_mode));
    EXPECT_EQ(record.st_size, 12);
    EXPECT_EQ(record.st_mtime, 0x12345678);
    EXPECT_EQ(rt_ftell(f), 1) << "the position is kept";
    EXPECT_EQ(rt_fstat(1, &record), 0);
    EXPECT_TRUE(S_ISCHR(record.st_mode));
    errno = 0;
    EXPECT_EQ(rt_fstat(40, &record), -1);
    EXPECT_EQ(errno, EBADF);
    rt_fclose(f);
}

// The firmware only says no: the reason comes from what the names are.
TEST_F(NamesTest, MkdirSaysWhy) {
    fw().nameResult = -1;
    fw().files["A:\\GAME\\taken"] = {};
    fw().files["A:\\GAME\\file"] = {};
    struct Case {
        const char* path;
        int error;
    };
    // taken exists, so EEXIST; none/x has no parent folder, so ENOENT; an empty name is ENOENT
    // too.
    for (const Case& c : {Case{"taken", EEXIST}, Case{"none/x", ENOENT}, Case{"", ENOENT}}) {
        errno = 0;
        EXPECT_EQ(rt_mkdir(c.path, 0777), -1) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    fw().nameResult = 0;
    EXPECT_EQ(rt_mkdir("saves/slot", 0777), 0);
    EXPECT_EQ(fw().mkdirs.back(), "A:\\GAME\\saves\\slot");
    EXPECT_TRUE(fw().held.empty());
}

TEST_F(NamesTest, RemoveRenameResolveOrFallBack) {
    fw().nameResult = 3;
    EXPECT_EQ(rt_remove("/raw"), 3);
    errno = 0;
    EXPECT_EQ(rt_rename("a.txt", "b/../c.txt"), 3);
    // A nonzero firmware status leaves errno at 1 here; the success below leaves it untouched.
    EXPECT_EQ(errno, 1);
    EXPECT_EQ(fw().removes, std::vector<std::string>{"/raw"});
    EXPECT_EQ(fw().renames.back(),
              std::make_pair(std::string("A:\\GAME\\a.txt"), std::string("A:\\GAME\\c.txt")));
    fw().nameResult = 0;
    errno = 0;
    EXPECT_EQ(rt_rename("x", "y"), 0);
    EXPECT_EQ(errno, 0);
    fw().failMallocAt = 1;
    // failMallocAt of 1 refuses the resolved name's block, so remove falls back to the raw name
    // and still returns the firmware's 0.
    EXPECT_EQ(rt_remove("plain"), 0);
    EXPECT_EQ(fw().removes.back(), "plain") << "with no room, the name is used as given";
    EXPECT_TRUE(fw().held.empty());
}

} // namespace
