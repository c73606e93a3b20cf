// A module stuck with its sound playing, built through the installed SDK as
// a developer outside this repository builds it: the watchdog's hang and the
// main task's deadlock each end the run with their own status and reason,
// list every task, and name the module's sources relative to its project,
// with one unit of time, in the text and in the JSON report alike.
#include "installed_sdk.h"
#include "outside_project.h"

#include <sim_support/files.h>
#include <sim_support/report.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sdk_test::describe;
using sdk_test::kSdk;
using sdk_test::OutsideProject;

namespace {

struct StuckCase {
    const char* name;
    const char* module; // spinning or waiting
    std::vector<std::string> options;
    int status;
    const char* reason;   // exit_reason
    const char* headline; // the first line, after "vandro-sim: "
    const char* kind;     // in the text and in stop_kind
    const char* prefix;   // the report's keys for the stuck task
    const char* function; // a frame of its backtrace, at the line marked
    const char* marker;
};

void PrintTo(const StuckCase& c, std::ostream* out) {
    *out << c.name;
}

class StuckModule : public testing::TestWithParam<StuckCase> {
  protected:
    // One build of the project for every case.
    static void SetUpTestSuite() {
        project_ = std::make_unique<OutsideProject>("stuck");
        project_->copyFolder(STUCK_DIR);
        const sim_support::Outcome configured = project_->configure(kSdk);
        const sim_support::Outcome built =
            configured.status == 0 ? project_->build() : configured;
        buildProblem_ = built.status == 0 ? "" : describe(built);
    }
    static void TearDownTestSuite() { project_.reset(); }

    static std::unique_ptr<OutsideProject> project_;
    static std::string buildProblem_;
};

std::unique_ptr<OutsideProject> StuckModule::project_;
std::string StuckModule::buildProblem_;

// The line of stuck.c that carries `marker`.
int lineOf(const std::string& marker) {
    std::ifstream source(fs::path(STUCK_DIR) / "stuck.c");
    int number = 0;
    for (std::string line; std::getline(source, line);) {
        ++number;
        if (line.find(marker) != std::string::npos)
            return number;
    }
    return -1;
}

TEST_P(StuckModule, EndsWithItsOwnStatusAndNamesEveryTask) {
    const StuckCase& c = GetParam();
    ASSERT_EQ(buildProblem_, "");
    const sim_support::Outcome run = project_->run(kSdk, std::string(c.module) + ".app", c.options);
    const std::string& err = run.err;
    const std::string json = sim_support::readFile(project_->dir() / "report.json");
    const sim_support::Report report = sim_support::Report::parse(json);

    EXPECT_EQ(run.status, c.status) << err;
    EXPECT_EQ(report.text("exit_reason"), c.reason) << json;
    EXPECT_EQ(err.rfind(std::string("vandro-sim: ") + c.headline, 0), 0u) << err;
    EXPECT_NE(report.text("stop_kind").find(c.kind), std::string::npos) << json;
    EXPECT_NE(err.find(c.kind), std::string::npos) << err;

    // The stuck task's frame at the marked line, named as the project has it.
    const std::string where = "stuck.c:" + std::to_string(lineOf(c.marker));
    bool found = false;
    for (int i = 0; report.has(c.prefix + std::string("frame_") + std::to_string(i) + "_pc"); ++i) {
        const std::string key = c.prefix + std::string("frame_") + std::to_string(i) + "_";
        if (report.text(key + "function") == c.function) {
            EXPECT_EQ(report.text(key + "source"), where) << json;
            found = true;
        }
        // The runtime's own frames name the SDK's sources relative to it.
        if (report.text(key + "function") == "AppMain") {
            EXPECT_EQ(report.text(key + "source").rfind("runtime/", 0), 0u) << json;
        }
    }
    EXPECT_TRUE(found) << c.function << " is in no frame of " << c.prefix << ":\n" << json;
    EXPECT_NE(err.find(std::string(c.function) + " at " + where), std::string::npos) << err;

    // Every task: the module's main task and the sound engine's two.
    for (const char* task : {"priority 5 ", "priority 6 ", "priority 10 "})
        EXPECT_NE(err.find(std::string("the task at ") + task), std::string::npos) << task << err;
    for (const char* prefix : {"task_5_", "task_6_"})
        EXPECT_TRUE(report.has(prefix + std::string("task_entry"))) << prefix << json;

    // No folder of the machine that built the project or the SDK.
    for (const std::string& text : {err, json}) {
        EXPECT_EQ(text.find(project_->dir().string()), std::string::npos) << text;
        EXPECT_EQ(text.find(TROMBLE_ROOT), std::string::npos) << text;
        EXPECT_EQ(text.find("/build/"), std::string::npos) << text;
    }
    // Times in seconds, whatever their size.
    EXPECT_FALSE(std::regex_search(err, std::regex("[0-9] ?(us|ms)\\b"))) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Sdk, StuckModule,
    testing::Values(
        StuckCase{"hang", "spinning", {"--watchdog", "1.5s"}, 75, "hang",
                  "hang: the task at priority 10 ran 1.5s without blocking",
                  "hang: the task ran 1.5s without blocking", "stop_", "spin", "stuck: spinning"},
        StuckCase{"deadlock", "waiting", {"--deadlock-after", "2s"}, 71, "deadlock",
                  "deadlock: the main task has waited 2s for semaphore 0x",
                  "deadlock: the main task waits for a semaphore that no task posts", "task_10_",
                  "waitForEver", "stuck: waiting"},
        StuckCase{"deadlock_by_default", "waiting", {}, 71, "deadlock",
                  "deadlock: the main task has waited 10s for semaphore 0x",
                  "deadlock: the main task waits for a semaphore that no task posts", "task_10_",
                  "waitForEver", "stuck: waiting"}),
    [](const testing::TestParamInfo<StuckCase>& info) { return std::string(info.param.name); });

// Two SDL threads that each hold one SDL mutex and wait for the other's: the
// deadlock names each mutex by the module's variable, its holder and its
// waiter, in its first line, under the kind and in the JSON report.
TEST_F(StuckModule, ADeadlockOnSdlMutexesNamesEachMutexItsHolderAndWaiters) {
    ASSERT_EQ(buildProblem_, "");
    const sim_support::Outcome run =
        project_->run(kSdk, "locked.app", {"--deadlock-after", "2s"});
    const std::string json = sim_support::readFile(project_->dir() / "report.json");
    const sim_support::Report report = sim_support::Report::parse(json);
    ASSERT_EQ(run.status, 71) << describe(run);
    // The threads take the first free priorities below the main task's.
    const std::string cycle =
        "deadlock: the task at priority 11 waits for SDL mutex lockB (0x";
    EXPECT_EQ(run.err.rfind("vandro-sim: " + cycle, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("), held by the task at priority 12, which waits for SDL mutex lockA "
                           "(0x"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("), held by the task at priority 11\n"), std::string::npos) << run.err;
    for (const char* line :
         {"  SDL mutex lockA (0x", "): held by the task at priority 11; waited for by the task at "
                                   "priority 12\n",
          "  SDL mutex lockB (0x", "): held by the task at priority 12; waited for by the task at "
                                   "priority 11\n"})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
    EXPECT_EQ(report.text("stop_kind").rfind(cycle, 0), 0u) << json;
    EXPECT_EQ(report.integer("mutexes"), 2) << json;
    for (int i = 0; i < 2; ++i) {
        const std::string key = "mutex_" + std::to_string(i) + "_";
        const std::string name = report.text(key + "name");
        EXPECT_TRUE(name == "lockA" || name == "lockB") << json;
        const int64_t holder = name == "lockA" ? 11 : 12;
        EXPECT_EQ(report.integer(key + "holder_priority"), holder) << json;
        EXPECT_EQ(report.text(key + "waiter_priorities"), std::to_string(23 - holder)) << json;
    }
    // Each thread's frame at the lock it waits for.
    for (const auto& [task, marker] : {std::pair<const char*, const char*>{"task_11_", "stuck: a then b"},
                                       {"task_12_", "stuck: b then a"}}) {
        bool found = false;
        for (int i = 0; report.has(task + std::string("frame_") + std::to_string(i) + "_pc"); ++i)
            found = found || report.text(task + std::string("frame_") + std::to_string(i) +
                                         "_source") == "stuck.c:" + std::to_string(lineOf(marker));
        EXPECT_TRUE(found) << marker << "\n" << json;
    }
}

// The hang's registers are in the JSON report too, the pc among them.
TEST_F(StuckModule, AHangReportsTheRegistersInTheJson) {
    ASSERT_EQ(buildProblem_, "");
    const sim_support::Outcome run = project_->run(kSdk, "spinning.app", {"--watchdog", "1s"});
    const sim_support::Report report = sim_support::Report::load(project_->dir() / "report.json");
    ASSERT_EQ(run.status, 75) << describe(run);
    for (const char* name : {"r0", "sp", "lr", "pc", "cpsr"})
        EXPECT_TRUE(report.has(std::string("stop_register_") + name)) << name;
    EXPECT_EQ(report.integer("stop_register_pc"), report.integer("stop_pc"));
}

// A main task waiting with audio open for less than the limit is no deadlock:
// the run goes on to its time limit.
TEST_F(StuckModule, AWaitShorterThanTheLimitIsNoDeadlock) {
    ASSERT_EQ(buildProblem_, "");
    const sim_support::Outcome run =
        project_->run(kSdk, "waiting.app", {"--until", "3s", "--deadlock-after", "5s"});
    EXPECT_EQ(run.status, 69) << describe(run);
    // A plain time limit is one line.
    EXPECT_EQ(run.err, "vandro-sim: time limit reached at 3s\n");
}

} // namespace
