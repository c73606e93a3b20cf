// vandro-new, from the installed SDK: the project it writes builds, plays and
// passes its own scenarios at once, as a developer types the commands in it;
// its test catches a module that draws elsewhere; bad requests write nothing.
#include "installed_sdk.h"
#include "outside_project.h"

#include <sim_support/files.h>
#include <sim_support/report.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sdk_test::describe;
using sdk_test::kSdk;
using sdk_test::OutsideProject;
using sdk_test::runIn;

namespace {

// Configures, builds and tests the project in `dir` exactly as its README
// line says, with the build tool CMake picks by itself; the status of ctest.
sim_support::Outcome buildAndTest(const fs::path& dir, const std::vector<std::string>& options,
                                  bool mustPass) {
    // Paths are relative to `dir`, because runIn starts each program there. `options` come after
    // "-B build", so a caller can add cache entries such as -DVANDRO_TEST_SHARDS=2.
    std::vector<std::string> configure = {"-B", "build"};
    configure.insert(configure.end(), options.begin(), options.end());
    const sim_support::Outcome configured = runIn(dir, CMAKE_PROGRAM, configure);
    // Each step reports with EXPECT, not ASSERT, so the later steps still run and the ctest
    // outcome is returned even after a configure or build failure.
    EXPECT_EQ(configured.status, 0) << describe(configured);
    const sim_support::Outcome built = runIn(dir, CMAKE_PROGRAM, {"--build", "build"});
    EXPECT_EQ(built.status, 0) << describe(built);
    // --output-on-failure puts a failing test's own output into tested.out, where the sharded test
    // looks for the shard's name.
    const sim_support::Outcome tested =
        runIn(dir, CTEST_PROGRAM, {"--test-dir", "build", "--output-on-failure"});
    // With mustPass false the caller judges the status itself, as when a failure is the point of
    // the test.
    if (mustPass) {
        EXPECT_EQ(tested.status, 0) << describe(tested);
    }
    return tested;
}

// Counts occurrences, overlapping ones included, since each search resumes one character past the
// last match: "aa" is found twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(VandroNew, WritesAProjectThatBuildsPlaysAndPassesItsOwnTest) {
    OutsideProject folder("vandro-new");
    // Given a name alone, vandro-new writes the project into a folder of that name under its
    // working directory.
    const sim_support::Outcome made = runIn(folder.dir(), kSdk / "bin" / "vandro-new", {"hop"});
    ASSERT_EQ(made.status, 0) << describe(made);
    const fs::path project = folder.dir() / "hop";
    for (const char* file : {"CMakeLists.txt", "main.c", "assets/sprite.bmp", "assets/beep.wav",
                             "tests/scenarios.txt", "tests/play.keys",
                             "tests/expected/moved.png", ".vscode/launch.json",
                             ".vscode/tasks.json"})
        EXPECT_TRUE(fs::exists(project / file)) << file;
    const std::string cmake = sim_support::readFile(project / "CMakeLists.txt");
    EXPECT_NE(cmake.find("find_package(VandroSDK REQUIRED)"), std::string::npos);
    // The two files are joined so that each expected string may sit in either of them.
    const std::string debug = sim_support::readFile(project / ".vscode" / "launch.json") +
                              sim_support::readFile(project / ".vscode" / "tasks.json");
    for (const char* says : {"gdb-multiarch", "--gdb 2345", "127.0.0.1:2345", "hop.app.debug"})
        EXPECT_NE(debug.find(says), std::string::npos) << says;

    ASSERT_NO_FATAL_FAILURE(buildAndTest(project, {}, true));
    // Without shards the project's tests write a single report, junit-1.xml, which must hold both
    // scenarios and no failure.
    const std::string junit = sim_support::readFile(project / "build" / "junit-1.xml");
    EXPECT_EQ(count(junit, "<testcase "), 2u) << junit;
    EXPECT_EQ(count(junit, "<failure"), 0u) << junit;

    // Played by hand: A beeps when pressed, not before.
    const sim_support::Outcome played = runIn(
        project, kSdk / "bin" / "vandro-sim",
        {"--headless", "--until", "10s", "--input", "tests/play.keys", "--wav", "played.wav",
         "--report", "report.json", "build/hop.app"});
    ASSERT_EQ(played.status, 0) << describe(played);
    // firstSound turns the first nonzero sample index into seconds: index 105840 is frame 52920 of
    // interleaved stereo, 1.2 s at 44100 Hz. A sound before 1.1 s would mean A was heard before it
    // was pressed.
    const auto sound = sdk_test::firstSound(sdk_test::wavSamples(project / "played.wav"));
    ASSERT_TRUE(sound) << "A played no sound";
    EXPECT_GE(*sound, 1.1);
    EXPECT_LT(*sound, 1.3);
    // The report's heap_blocks_held must be zero when the played run ends.
    EXPECT_EQ(sim_support::Report::load(project / "report.json").integer("heap_blocks_held"), 0);

    // One command draws the coverage of the module's own code by its
    // scenarios: main.c alone, as the project names it, its error paths
    // never run.
    if (!fs::exists("/usr/bin/genhtml"))
        GTEST_SKIP() << "lcov is not installed";
    // The coverage target writes build/coverage.info as an lcov trace and an HTML report under
    // build/coverage.
    const sim_support::Outcome covered =
        runIn(project, CMAKE_PROGRAM, {"--build", "build", "--target", "coverage"});
    ASSERT_EQ(covered.status, 0) << describe(covered);
    EXPECT_TRUE(fs::exists(project / "build" / "coverage" / "index.html"));
    const std::string trace = sim_support::readFile(project / "build" / "coverage.info");
    // Exactly one SF record means the trace covers one source file, and the next check makes that
    // main.c, named relative to the project.
    EXPECT_EQ(count(trace, "SF:"), 1u) << trace;
    EXPECT_NE(trace.find("SF:main.c\n"), std::string::npos) << trace;
    // FNDA:2,main says main ran twice, once for each of the two scenarios.
    EXPECT_NE(trace.find("FNDA:2,main\n"), std::string::npos) << "once a scenario\n" << trace;
    const std::string source = sim_support::readFile(project / "main.c");
    const size_t failure = source.find("return FAILED_SDL;");
    ASSERT_NE(failure, std::string::npos);
    const auto line = 1 + std::count(source.begin(), source.begin() + failure, '\n');
    EXPECT_NE(trace.find("DA:" + std::to_string(line) + ",0\n"), std::string::npos)
        << "SDL_Init never fails: line " << line << "\n"
        << trace;
}

// The project's scenarios spread over two CTest tests (two CI machines), each
// with its own JUnit report; a module whose sprite starts a cell to the left
// fails the picture, in its report too, and only there.
TEST(VandroNew, ItsShardedTestCatchesAModuleThatDrawsElsewhere) {
    OutsideProject folder("vandro-new-shards");
    const fs::path project = folder.dir() / "moved";
    const sim_support::Outcome made =
        runIn(folder.dir(), kSdk / "bin" / "vandro-new", {"moved", project.string()});
    ASSERT_EQ(made.status, 0) << describe(made);
    // The generated main.c must contain "column = 9". Only its first occurrence is changed, which
    // moves the sprite's start one cell left.
    std::string main = sim_support::readFile(project / "main.c");
    const std::string start = "column = 9";
    ASSERT_NE(main.find(start), std::string::npos) << main;
    main.replace(main.find(start), start.size(), "column = 8");
    std::ofstream(project / "main.c", std::ios::trunc) << main;

    // Two shards give two CTest tests, one scenario each. mustPass is false because the moved
    // sprite must make one of them fail.
    const sim_support::Outcome tested =
        buildAndTest(project, {"-DVANDRO_TEST_SHARDS=2"}, false);
    EXPECT_NE(tested.status, 0) << describe(tested);
    EXPECT_NE(tested.out.find("moved_scenarios_1_of_2"), std::string::npos) << tested.out;
    const std::string first = sim_support::readFile(project / "build" / "junit-1.xml");
    const std::string second = sim_support::readFile(project / "build" / "junit-2.xml");
    // Each shard's report holds one test case, and only the first, the one that compares the
    // picture, carries the failure.
    EXPECT_EQ(count(first, "<testcase "), 1u) << first;
    EXPECT_EQ(count(second, "<testcase "), 1u) << second;
    EXPECT_NE(first.find("<failure message=\"the picture at "), std::string::npos) << first;
    EXPECT_NE(first.find("differs from"), std::string::npos)
        << first;
    EXPECT_EQ(count(second, "<failure"), 0u) << second;
    // The failed comparison leaves a difference image beside the expected picture.
    EXPECT_TRUE(fs::exists(project / "tests" / "expected" / "moved.diff.png"));
}

TEST(VandroNew, RefusesBadNamesAndFoldersInUseWritingNothing) {
    OutsideProject folder("vandro-new-refused");
    fs::create_directories(folder.dir() / "taken");
    std::ofstream(folder.dir() / "taken" / "notes.txt") << "mine\n";
    std::ofstream(folder.dir() / "file") << "a file\n";
    // Each case gives vandro-new's arguments, the exit status it must end with and a text its
    // merged output must contain.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{}, 64, "Usage: vandro-new NAME"},
        {{"9lives"}, 64, "cannot name a module"},
        {{"two words"}, 64, "cannot name a module"},
        {{"../escape"}, 64, "cannot name a module"},
        {{"ok", "taken"}, 73, "not an empty folder"},
        {{"ok", "file"}, 73, "not an empty folder"},
        {{"a", "b", "c"}, 64, "Usage: vandro-new NAME"},
    };
    for (const auto& c : cases) {
        const sim_support::Outcome o = runIn(folder.dir(), kSdk / "bin" / "vandro-new", c.args);
        EXPECT_EQ(o.status, c.status) << describe(o);
        EXPECT_NE(o.out.find(c.says), std::string::npos) << o.out;
    }
    // The folder held three entries before the runs: taken, taken/notes.txt and file. Any file or
    // folder a refused request wrote would raise the count.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folder.dir()))
        ++entries;
    EXPECT_EQ(entries, 3u) << "something was written";
    EXPECT_EQ(sim_support::readFile(folder.dir() / "taken" / "notes.txt"), "mine\n");
}
