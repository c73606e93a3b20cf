/*
 * Drives the runtime's AppMain start-up and shutdown against the fake firmware. It defines the
 * constructor and destructor lists and rt_main, which records each step into trace. Each test
 * fills those lists or mainBody, runs AppMain, and checks call order, the path and directory the
 * program sees, start-up failures, and that every block and leftover task is released. TearDown
 * requires _app_path and _atexit_table to be null after every run.
 */
#include "fixture.h"

#include <cstring>
#include <string>
#include <vector>

// What the link script provides on the console: the constructor and destructor
// lists, here three writable entries each.
asm(R"(
    .data
    .balign 8
    .global rt___CTOR_LIST__, rt___CTOR_END__, rt___DTOR_LIST__, rt___DTOR_END__
rt___CTOR_LIST__:
    .quad 0, 0, 0
rt___CTOR_END__:
rt___DTOR_LIST__:
    .quad 0, 0, 0
rt___DTOR_END__:
    .quad 0
)");

extern "C" {
// Sized to match the three entries the asm reserves, so the fixture can fill and clear them.
extern _initterm_fn rt___CTOR_LIST__[3];
extern _initterm_fn rt___DTOR_LIST__[3];
}

namespace {

std::vector<std::string> trace;
// Body that rt_main runs; when null, main returns 0.
int (*mainBody)(int, char**) = nullptr;
std::vector<std::string> mainArgs;

} // namespace

// AppMain calls this as the program's main; the argv copy lets tests check what the program was
// given.
extern "C" int rt_main(int argc, char** argv) {
    trace.push_back("main");
    mainArgs.assign(argv, argv + argc);
    return mainBody != nullptr ? mainBody(argc, argv) : 0;
}

namespace {

class EntryTest : public RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        trace.clear();
        mainArgs.clear();
        mainBody = nullptr;
        for (auto& entry : rt___CTOR_LIST__)
            entry = nullptr;
        for (auto& entry : rt___DTOR_LIST__)
            entry = nullptr;
        fw().ansiPath = "A:\\GAME\\tromble.app";
    }
    void TearDown() override {
        EXPECT_EQ(_app_path, nullptr);
        EXPECT_EQ(_atexit_table, nullptr);
        RuntimeTest::TearDown();
    }
    int32_t run() {
        // The fake __to_locale_ansi ignores this text and returns fw().ansiPath, so any short wide
        // string will do.
        static const uint16_t path[] = {'A', 0};
        return AppMain(path, nullptr);
    }
};

void ctorA() {
    trace.push_back("ctorA");
}
void ctorB() {
    trace.push_back("ctorB");
}
void dtorA() {
    trace.push_back("dtorA");
}
void handlerF() {
    trace.push_back("f");
}
void handlerG() {
    trace.push_back("g");
}
void handlerH() {
    trace.push_back("h");
}

// Expects constructors in list order, then main, then destructors, then atexit handlers
// last-registered first; the unfreed 100-byte block must still be released.
TEST_F(EntryTest, RunsEverythingInOrderAndReleasesAllMemory) {
    rt___CTOR_LIST__[0] = ctorA;
    rt___CTOR_LIST__[2] = ctorB; // a null entry in between is skipped
    rt___DTOR_LIST__[1] = dtorA;
    mainBody = [](int, char**) {
        EXPECT_EQ(rt_atexit(handlerF), 0);
        EXPECT_EQ(rt_atexit(handlerG), 0);
        EXPECT_EQ(rt_atexit(handlerH), 0);
        EXPECT_NE(_malloc(100), nullptr); // never freed by the program
        return 5;
    };
    EXPECT_EQ(run(), 5);
    EXPECT_EQ(trace, (std::vector<std::string>{"ctorA", "ctorB", "main", "dtorA", "h", "g", "f"}));
    EXPECT_EQ(_atexit_count, 0u);
    EXPECT_TRUE(fw().held.empty()) << "every block is released before AppMain returns";
}

extern "C" {
// The runtime's task wrappers; their calls reach the fake's __real_OSTaskCreate and
// __real_OSTaskDel.
uint8_t __wrap_OSTaskCreate(void (*task)(void*), void* pdata, void* ptos, uint8_t prio);
uint8_t __wrap_OSTaskDel(uint8_t prio);
}

// A task that ends itself at once, before its creator hears back.
void shortTask(void* prio) {
    __wrap_OSTaskDel(static_cast<uint8_t>(reinterpret_cast<uintptr_t>(prio)));
}

// Set by an exit handler, so the test learns how many deletions came before the handlers.
size_t deletionsWhenHandlerRan;

void countDeletions() {
    deletionsWhenHandlerRan = fake::firmware().tasksDeleted.size();
}

// Tasks the program started and left running are deleted after the exit
// handlers (which may still close what the tasks serve) and before a single
// block is released; the tasks that ended themselves, or never started, are
// not deleted again.
TEST_F(EntryTest, TasksLeftRunningAreStoppedBeforeTheHeapIsReleased) {
    mainBody = [](int, char**) {
        rt_atexit(countDeletions);
        EXPECT_EQ(__wrap_OSTaskCreate(nullptr, nullptr, nullptr, 5), 0);
        EXPECT_EQ(__wrap_OSTaskCreate(nullptr, nullptr, nullptr, 6), 0);
        // The fake runs this task inside the create call, so task 7 deletes itself first.
        EXPECT_EQ(__wrap_OSTaskCreate(shortTask, reinterpret_cast<void*>(7), nullptr, 7), 0);
        EXPECT_EQ(__wrap_OSTaskCreate(nullptr, nullptr, nullptr, 8), 0);
        EXPECT_EQ(__wrap_OSTaskDel(8), 0);
        // Creation now fails with 40, so neither 9 nor the second 5 runs, and neither may be
        // deleted.
        fake::firmware().createResult = 40;
        EXPECT_EQ(__wrap_OSTaskCreate(nullptr, nullptr, nullptr, 9), 40);
        EXPECT_EQ(__wrap_OSTaskCreate(nullptr, nullptr, nullptr, 5), 40) << "5 runs already";
        fake::firmware().createResult = 0;
        EXPECT_NE(_malloc(64), nullptr); // the tasks' data, never freed by the program
        return 0;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(deletionsWhenHandlerRan, 2u) << "only the tasks' own deletions so far";
    ASSERT_EQ(fw().tasksDeleted.size(), 4u);
    EXPECT_EQ(fw().tasksDeleted[0].first, 7);
    EXPECT_EQ(fw().tasksDeleted[1].first, 8);
    // The second field is the fake's held-block count at deletion, so a nonzero value shows 5 and
    // 6 went before the heap was released.
    for (size_t i : {2, 3}) {
        EXPECT_EQ(fw().tasksDeleted[i].first, static_cast<int>(i + 3));
        EXPECT_GT(fw().tasksDeleted[i].second, 0u) << "the heap still held its blocks";
    }
    EXPECT_TRUE(fw().held.empty());
}

TEST_F(EntryTest, PreparesCachesBeforeConvertingThePath) {
    EXPECT_EQ(run(), 0);
    ASSERT_GE(fw().calls.size(), 3u);
    EXPECT_EQ(fw().calls[0], "FlushDCache");
    EXPECT_EQ(fw().calls[1], "InvalidICache");
    EXPECT_EQ(fw().calls[2], "__to_locale_ansi");
}

// Leftovers that AppMain must clear before main runs.
TEST_F(EntryTest, StartsFromClearedRuntimeVariables) {
    _libc_exit_status = 99;
    _atexit_count = 12;
    _stream_reserved = 0xFFFFFFFF;
    static int32_t status;
    static uint32_t count, reserved;
    mainBody = [](int, char**) {
        status = _libc_exit_status;
        count = _atexit_count;
        reserved = _stream_reserved;
        return 0;
    };
    run();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(reserved, 0u);
}

// rt_exit never comes back to main; AppMain returns its status after the destructor and the
// handler ran once each.
TEST_F(EntryTest, ExitReturnsItsStatusOnce) {
    rt___DTOR_LIST__[0] = dtorA;
    mainBody = [](int, char**) -> int {
        rt_atexit(handlerF);
        rt_exit(7);
    };
    EXPECT_EQ(run(), 7);
    EXPECT_EQ(trace, (std::vector<std::string>{"main", "dtorA", "f"}));
}

TEST_F(EntryTest, ExitFromDeepInsideMain) {
    mainBody = [](int, char**) -> int {
        auto nested = []() { rt_exit(-3); };
        nested();
        return 0;
    };
    EXPECT_EQ(run(), -3);
    EXPECT_EQ(trace, (std::vector<std::string>{"main"}));
}

TEST_F(EntryTest, MainGetsThePathAndTheDirectoryIsRecorded) {
    struct Case {
        const char* path;
        const char* directory;
    };
    // The directory is the path up to and including its last '\\' or '/'. It is empty, not null,
    // when there is none.
    for (Case c :
         {Case{"A:\\GAME\\tromble.app", "A:\\GAME\\"}, Case{"tromble.app", ""},
          Case{"A:/games\\sub/tromble.app", "A:/games\\sub/"}, Case{"A:/x\\y\\", "A:/x\\y\\"}}) {
        fw().ansiPath = c.path;
        static std::string seen;
        mainBody = [](int, char**) {
            seen = _app_path != nullptr ? _app_path : "(null)";
            return 0;
        };
        run();
        EXPECT_EQ(mainArgs, std::vector<std::string>{c.path});
        EXPECT_EQ(seen, c.directory) << c.path;
    }
}

TEST_F(EntryTest, LongDirectoryIsCutToTheBlock) {
    fw().ansiPath = "A:\\" + std::string(600, 'd') + "\\m.app";
    static size_t length;
    mainBody = [](int, char**) {
        length = std::strlen(_app_path);
        return 0;
    };
    run();
    // The 604-character directory must come out 543 characters long.
    EXPECT_EQ(length, 543u);
}

TEST_F(EntryTest, NoPathCopyMeansNoStart) {
    // The path's copy, the first allocation, fails: AppMain returns 1 without constructors or main
    // and holds nothing.
    fw().failMallocAt = 1;
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(fw().held.empty());
}

TEST_F(EntryTest, NoDirectoryBlockStillRunsMain) {
    fw().failMallocAt = 3; // path block, its node, then the directory block
    static bool noDirectory;
    mainBody = [](int, char**) {
        noDirectory = _app_path == nullptr;
        return 0;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(noDirectory);
}

TEST_F(EntryTest, AtexitFailureKeepsTheTable) {
    mainBody = [](int, char**) {
        EXPECT_EQ(rt_atexit(handlerF), 0);
        // rt_atexit's next allocation fails: it returns -1, keeps the handler it already holds,
        // and handlerF still runs at exit.
        fake::firmware().failMallocAt = 1;
        EXPECT_EQ(rt_atexit(handlerG), -1);
        EXPECT_EQ(_atexit_count, 1u);
        return 0;
    };
    run();
    EXPECT_EQ(trace, (std::vector<std::string>{"main", "f"}));
}

// initterm calls each non-null entry from begin up to end; a reversed or empty range calls
// nothing.
TEST(InittermTest, CallsEntriesInOrderWithinBounds) {
    trace.clear();
    _initterm_fn list[] = {ctorA, nullptr, ctorB};
    initterm(list, list + 3);
    initterm(list + 3, list);
    initterm(list, list);
    EXPECT_EQ(trace, (std::vector<std::string>{"ctorA", "ctorB"}));
}

TEST(DllMainTest, ReturnsZero) {
    EXPECT_EQ(DLLMain(), 0);
}

} // namespace
