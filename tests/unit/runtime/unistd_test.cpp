// read, write, close, lseek, fsync, isatty on descriptors, and access and
// unlink on names.
#include "fixture.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Tests the descriptor calls against the fake firmware, with names resolved inside the module
// folder A:\GAME\.
class UnistdTest : public ModuleFolderTest {
  protected:
    void SetUp() override {
        ModuleFolderTest::SetUp();
        fw().statResult = -1; // a missing name
    }
    void addFile(const std::string& name, const std::string& text) {
        fw().files["A:\\GAME\\" + name] = std::vector<uint8_t>(text.begin(), text.end());
    }
    std::string fileText(const std::string& name) {
        const auto& bytes = fw().files["A:\\GAME\\" + name];
        return std::string(bytes.begin(), bytes.end());
    }
    // Reaches the fake firmware's record behind a descriptor through its stream, so a test can
    // force that file's error flag.
    fake::OpenFile* handleOf(int fd) {
        return static_cast<fake::OpenFile*>(rt_fdopen(fd, "rw")->data);
    }
};

TEST_F(UnistdTest, DescriptorsReadWriteAndSeekTheirFiles) {
    // Descriptors 0 to 2 are the standard streams, so the first free entry is 3.
    int out = rt_open("log.txt", kWrite | kCreate);
    ASSERT_EQ(out, 3) << "after the standard streams";
    EXPECT_EQ(rt_write(out, "hello world", 11), 11);
    // Overwrites the "w" of "world" in place, leaving the position at 7.
    EXPECT_EQ(rt_lseek(out, 6, SEEK_SET), 6);
    EXPECT_EQ(rt_write(out, "W", 1), 1);
    EXPECT_EQ(rt_lseek(out, 0, SEEK_CUR), 7);
    EXPECT_EQ(rt_write(out, "", 0), 0);
    EXPECT_EQ(rt_fsync(out), 0);
    EXPECT_EQ(rt_close(out), 0);
    EXPECT_EQ(fileText("log.txt"), "hello World");

    int in = rt_open("log.txt", kRead);
    EXPECT_EQ(in, 3) << "close freed the entry for the next open";
    char buffer[32] = {};
    EXPECT_EQ(rt_read(in, buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "hello World");
    // The first read consumed all 11 bytes, so nothing is left.
    EXPECT_EQ(rt_read(in, buffer, sizeof buffer), 0) << "at the end";
    // 11 bytes less 5 puts the position at 6.
    EXPECT_EQ(rt_lseek(in, -5, SEEK_END), 6);
    EXPECT_EQ(rt_read(in, buffer, 2), 2) << "a seek clears the end";
    EXPECT_EQ(std::string(buffer, 2), "Wo");
    // The 2-byte read moved the position from 6 to 8, and 2 more gives 10.
    EXPECT_EQ(rt_lseek(in, 2, SEEK_CUR), 10);
    EXPECT_EQ(rt_read(in, buffer, 0), 0);
    EXPECT_EQ(rt_close(in), 0);
}

TEST_F(UnistdTest, EveryOperationRefusesADescriptorThatIsNotOpen) {
    addFile("f", "data");
    // Entries: kept takes 3, freed takes 4, and the reopen after closing 4 gets 4 again.
    int kept = rt_open("f", kRead);
    int freed = rt_open("f", kRead);
    ASSERT_EQ(rt_close(freed), 0);
    int closedByFclose = rt_open("f", kRead);
    ASSERT_EQ(closedByFclose, freed);
    rt_fclose(rt_fdopen(closedByFclose, "r"));
    struct Case {
        const char* name;
        int fd;
    };
    char byte;
    // Entry 5 was never opened, since only 3 and 4 are in use.
    for (const Case& c : {Case{"negative", -1}, Case{"beyond the table", 99},
                          Case{"free entry", 5}, Case{"stream closed by fclose", freed}}) {
        // errno is cleared before each call so every EBADF is known to come from that call.
        errno = 0;
        EXPECT_EQ(rt_read(c.fd, &byte, 1), -1) << c.name;
        EXPECT_EQ(errno, EBADF) << c.name;
        errno = 0;
        EXPECT_EQ(rt_write(c.fd, "x", 1), -1) << c.name;
        EXPECT_EQ(errno, EBADF) << c.name;
        errno = 0;
        EXPECT_EQ(rt_lseek(c.fd, 0, SEEK_SET), -1) << c.name;
        EXPECT_EQ(errno, EBADF) << c.name;
        errno = 0;
        EXPECT_EQ(rt_fsync(c.fd), -1) << c.name;
        EXPECT_EQ(errno, EBADF) << c.name;
        errno = 0;
        // isatty reports failure with 0, not -1.
        EXPECT_EQ(rt_isatty(c.fd), 0) << c.name;
        EXPECT_EQ(errno, EBADF) << c.name;
        errno = 0;
        EXPECT_EQ(rt_close(c.fd), -1) << c.name;
        EXPECT_EQ(errno, EBADF) << c.name;
    }
    EXPECT_EQ(rt_open("f", kRead), freed) << "closing it freed the fclosed entry";
    EXPECT_EQ(rt_read(kept, &byte, 1), 1) << "the open descriptor is untouched";
}

TEST_F(UnistdTest, AccessBitsOfTheOpenFlagsAreKept) {
    addFile("f", "data");
    int reader = rt_open("f", kRead);
    // Opening for writing alone truncates "data" to nothing.
    int writer = rt_open("f", kWrite);
    int both = rt_open("f", kReadWrite);
    char buffer[4];
    errno = 0;
    EXPECT_EQ(rt_write(reader, "x", 1), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(rt_read(writer, buffer, 1), -1);
    EXPECT_EQ(errno, EBADF);
    // Writes "D" at position 0 of the now empty file, so the read from position 1 finds nothing.
    EXPECT_EQ(rt_write(both, "D", 1), 1);
    EXPECT_EQ(rt_read(both, buffer, 3), 0) << "the write-only open truncated the file";
    EXPECT_EQ(fileText("f"), "D");
}

TEST_F(UnistdTest, FirmwareFailuresBecomeErrors) {
    addFile("f", "data");
    int fd = rt_open("f", kReadWrite);
    char buffer[4];
    errno = 0;
    EXPECT_EQ(rt_lseek(fd, -1, SEEK_SET), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    // From position 0, minus 9 would be negative.
    EXPECT_EQ(rt_lseek(fd, -9, SEEK_CUR), -1) << "the firmware refuses what fseek lets pass";
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    // 3 is none of SEEK_SET, SEEK_CUR or SEEK_END.
    EXPECT_EQ(rt_lseek(fd, 0, 3), -1);
    EXPECT_EQ(errno, EINVAL);
    // A nonzero flush result from the firmware makes fsync fail with EIO.
    fw().flushResult = 1;
    errno = 0;
    EXPECT_EQ(rt_fsync(fd), -1);
    EXPECT_EQ(errno, EIO);
    // With the file's error flag set, both read and write report EIO instead of a count.
    handleOf(fd)->error = true;
    errno = 0;
    EXPECT_EQ(rt_read(fd, buffer, 4), -1);
    EXPECT_EQ(errno, EIO);
    errno = 0;
    EXPECT_EQ(rt_write(fd, "x", 1), -1);
    EXPECT_EQ(errno, EIO);
    fw().closeResult = -1;
    errno = 0;
    EXPECT_EQ(rt_close(fd), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(rt_fdopen(fd, "rw"), nullptr) << "the entry is freed all the same";
}

TEST_F(UnistdTest, NoDescriptorIsATerminal) {
    addFile("f", "data");
    int fd = rt_open("f", kRead);
    errno = 0;
    EXPECT_EQ(rt_isatty(fd), 0);
    EXPECT_EQ(errno, ENOTTY);
    rt_close(fd);
}

TEST_F(UnistdTest, AccessAsksWhetherTheNameExists) {
    addFile("here", "x");
    // Every mode from 0 to 7 only asks whether the name exists; 8 lies outside these bits and
    // gives EINVAL.
    for (int mode : {0, 1, 2, 4, 7}) {
        EXPECT_EQ(rt_access("here", mode), 0) << mode;
        errno = 0;
        EXPECT_EQ(rt_access("gone", mode), -1) << mode;
        EXPECT_EQ(errno, ENOENT) << mode;
    }
    EXPECT_EQ(fw().stats.back(), "A:\\GAME\\gone");
    EXPECT_EQ(rt_access("A:", 0), 0) << "a drive exists";
    errno = 0;
    EXPECT_EQ(rt_access("here", 8), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(rt_access(nullptr, 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(UnistdTest, UnlinkRemovesThroughTheFirmwareAndSaysWhyNot) {
    addFile("old.sav", "x");
    // The ".." cancels "saves", so the firmware is asked to remove A:\GAME\old.sav.
    EXPECT_EQ(rt_unlink("saves/../old.sav"), 0);
    EXPECT_EQ(fw().removes.back(), "A:\\GAME\\old.sav");
    EXPECT_EQ(fw().files.count("A:\\GAME\\old.sav"), 0u);
    fw().nameResult = -1; // the firmware refuses from here on
    errno = 0;
    // old.sav is already gone, so the refusal reads as ENOENT.
    EXPECT_EQ(rt_unlink("old.sav"), -1);
    EXPECT_EQ(errno, ENOENT);
    addFile("kept.sav", "x");
    errno = 0;
    EXPECT_EQ(rt_unlink("kept.sav"), -1) << "the firmware refused a name that exists";
    // A name that exists but that the firmware will not remove gives EACCES instead.
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    EXPECT_EQ(rt_unlink(nullptr), -1);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
