#include "fixture.h"

#include <cerrno>
#include <iterator>

namespace {

class FcntlTest : public RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        fw().files["f"] = {'d', 'a', 't', 'a'};
    }
    std::vector<std::string> modesAsked() {
        std::vector<std::string> modes;
        for (auto& [path, mode] : fw().opens)
            modes.push_back(mode);
        return modes;
    }
};

// The table lives until the module ends; each test ends the module. 0, 1
// and 2 are the standard streams: the table starts at 3.
TEST_F(FcntlTest, TableStartsAtEightAndDoubles) {
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rt_open("f", kRead), 3 + i);
    EXPECT_EQ(rt_open("f", kRead), 11);
    EXPECT_EQ(rt_open("f", kRead), 12);
}

TEST_F(FcntlTest, ModesFollowTheFlags) {
    struct Case {
        int flags;
        std::vector<std::string> modes;
    };
    const Case cases[] = {
        {kRead, {"rb", "rb"}},
        {kWrite, {"rb", "wb"}},
        {kWrite | kAppend, {"rb", "ab"}},
        {kReadWrite, {"rb", "rb+"}},
        {kReadWrite | kAppend, {"rb", "ab+"}},
        {kRead | kTrunc, {"rb", "wb", "rb"}},
        {kReadWrite | kCreate | kTrunc, {"rb", "wb", "rb+"}},
    };
    for (const Case& c : cases) {
        fw().opens.clear();
        fw().files["f"] = {'x'};
        EXPECT_GE(rt_open("f", c.flags), 0) << c.flags;
        EXPECT_EQ(modesAsked(), c.modes) << c.flags;
    }
    EXPECT_TRUE(fw().files["f"].empty()) << "truncated by the last case";
}

TEST_F(FcntlTest, MissingFiles) {
    EXPECT_EQ(rt_open("new", kRead), -1);
    EXPECT_EQ(modesAsked(), std::vector<std::string>{"rb"});
    fw().opens.clear();
    EXPECT_EQ(rt_open("new", kWrite | kCreate), 3);
    EXPECT_EQ(modesAsked(), (std::vector<std::string>{"rb", "wb", "wb"}));
    EXPECT_EQ(rt_open(nullptr, kRead), -1);
}

TEST_F(FcntlTest, NoRoomForTheTableClosesTheStream) {
    // Each fopen takes five blocks (record, path, their nodes, the shrunk path):
    // the probe, the stream, then the table.
    fw().failMallocAt = 11;
    EXPECT_EQ(rt_open("f", kRead), -1);
    EXPECT_TRUE(fw().held.empty());
    for (auto* handle : fw().handles)
        EXPECT_TRUE(handle->closed);
}

TEST_F(FcntlTest, FdopenFollowsTheAccessBits) {
    struct Case {
        int flags;
        const char* mode;
        bool given;
    };
    // The mode may ask for less than the descriptor allows, never for more.
    const Case cases[] = {
        {kRead, "r", true},        {kRead, "r+", false},
        {kRead, "a", false},       {kWrite, "w", true},
        {kWrite, "r+", false},     {kWrite, "a", true},
        {kWrite, "r", false},      {kReadWrite, "r+", true},
        {kReadWrite, "r", true},   {kReadWrite, "w", true},
        {kReadWrite | kAppend, "a+", true}, {kReadWrite, "x", false},
    };
    for (const Case& c : cases) {
        int fd = rt_open("f", c.flags);
        RtFile* stream = rt_fdopen(fd, c.mode);
        EXPECT_EQ(stream != nullptr, c.given) << c.flags << " " << c.mode;
        if (stream != nullptr) {
            EXPECT_EQ(rt_fileno(stream), fd);
        }
    }
    EXPECT_EQ(rt_fdopen(-1, "r"), nullptr);
    EXPECT_EQ(rt_fdopen(1000, "r"), nullptr);
    EXPECT_EQ(rt_fdopen(static_cast<int>(std::size(cases)) + 3, "r"), nullptr) << "a free entry";
}

TEST_F(FcntlTest, ClosedStreamsAreNotHandedOut) {
    int fd = rt_open("f", kRead);
    RtFile* stream = rt_fdopen(fd, "r");
    rt_fclose(stream);
    EXPECT_EQ(rt_fdopen(fd, "r"), nullptr);
    errno = 0;
    EXPECT_EQ(rt_fcntl(fd, 4), -1) << "the descriptor closed with its stream";
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(rt_open("f", kRead), fd + 1) << "the entry itself stays taken until close";
}

// Every stream has a descriptor: the standard ones 0, 1 and 2, any other the
// entry fileno takes for it, with the access of its mode, freed by fclose.
TEST_F(FcntlTest, FilenoOfEveryStream) {
    EXPECT_EQ(rt_fileno(_stream_stdin), 0);
    EXPECT_EQ(rt_fileno(_stream_stdout), 1);
    EXPECT_EQ(rt_fileno(_stream_stderr), 2);
    EXPECT_EQ(rt_fcntl(0, 4), kRead);
    EXPECT_EQ(rt_fcntl(1, 4), kWrite);
    RtFile* reader = rt_fopen("f", "r");
    RtFile* appender = rt_fopen("f", "a+");
    int first = rt_fileno(reader);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(rt_fileno(reader), first) << "the same descriptor every time";
    EXPECT_EQ(rt_fcntl(first, 4), kRead);
    int second = rt_fileno(appender);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(rt_fcntl(second, 4), kReadWrite | kAppend);
    rt_fclose(reader);
    EXPECT_EQ(rt_fcntl(first, 4), -1) << "fclose gave the lent entry back";
    EXPECT_EQ(rt_open("f", kRead), first);
    rt_fclose(appender);
    EXPECT_EQ(rt_fileno(nullptr), -1);
}

// Each command answers as POSIX has it: the access mode stays what open
// gave; the lock commands check their record (none here: EFAULT); a command
// the runtime does not know, and a descriptor that is not open, fail with
// their errno.
TEST_F(FcntlTest, Commands) {
    int fd = rt_open("f", kReadWrite | kAppend | 0x800);
    struct Case {
        int cmd;
        intptr_t argument; // as wide as a pointer, for the lock commands' record
        int result;
        int error; // errno afterwards; 99 when unchanged
    };
    const Case cases[] = {
        {2, 0, 0x800, 99},  {3, 0, 0, 99},     {2, 0, 0, 99},
        {3, 0xFFFF, 0, 99}, {2, 0, 0x800, 99}, {4, 0, kReadWrite | kAppend, 99},
        {5, 0x397, 0, 99},  {4, 0, 0x387, 99}, {5, kRead, 0, 99},
        {4, 0, kReadWrite, 99}, {1, 10, 10, 99},  {6, 0, -1, EFAULT},
        {7, 0, -1, EFAULT}, {8, 0, -1, EFAULT}, {9, 0, -1, EINVAL},
        {10, 0, 0, 99},     {11, 12, 12, 99},   {0, 0, -1, EINVAL},
        {99, 0, -1, EINVAL},
    };
    for (const Case& c : cases) {
        errno = 99;
        EXPECT_EQ(rt_fcntl(fd, c.cmd, c.argument), c.result) << "command " << c.cmd;
        EXPECT_EQ(errno, c.error) << "command " << c.cmd;
    }
    EXPECT_EQ(rt_fcntl(12, 2), 0x800) << "F_DUPFD_CLOEXEC marks the copy";
    EXPECT_EQ(rt_fcntl(10, 2), 0) << "F_DUPFD does not";
    for (int bad : {-1, fd + 1, 100}) {
        errno = 0;
        EXPECT_EQ(rt_fcntl(bad, 2), -1);
        EXPECT_EQ(errno, EBADF);
    }
}

} // namespace
