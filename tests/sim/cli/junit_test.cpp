// vandro-sim --batch for CI: the JUnit report (--junit) and shares of a batch
// (--shard), run on the ARM programs of tests/sim/programs.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One <testcase> as the report has it.
struct Case {
    // The testcase's name with XML entities turned back into text; a scenario is named by the
    // comment line above it, or by its line number in the batch when nothing names it.
    std::string name;
    std::string status;
    std::string problem; // "failure", "error" or empty
    std::string message;
    std::string type;
};

// The XML text of an attribute value back as plain text.
std::string unescaped(std::string text) {
    // &amp; goes last so that text such as &amp;lt; comes out as &lt; instead of being decoded
    // twice into <.
    for (const auto& [entity, plain] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        // The search resumes one past the replacement, so the character just put in is not matched
        // again.
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, entity.size(), plain);
    }
    return text;
}

// Collects every testcase in document order; the pattern wants the attributes in the order
// classname, name, time, status, so a testcase laid out otherwise is left out silently and only
// the count checks catch it.
std::vector<Case> casesOf(const std::string& xml) {
    static const std::regex testcase(
        R"re(<testcase classname="[^"]*" name="([^"]*)" time="[0-9.]+" status="(-?[0-9]+)"(/>|>\s*<(failure|error) message="([^"]*)" type="([^"]*)"))re");
    std::vector<Case> cases;
    // Groups 1 and 2 are the name and status; for a self-closing testcase groups 4 to 6 take no
    // part and come out as empty strings.
    for (std::sregex_iterator it(xml.begin(), xml.end(), testcase), end; it != end; ++it)
        cases.push_back({unescaped((*it)[1]), (*it)[2], (*it)[4], unescaped((*it)[5]),
                         unescaped((*it)[6])});
    return cases;
}

class Junit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder's name joins the process id and the test's name, so concurrent runs and the
        // tests of one run each get their own folder.
        dir_ = fs::temp_directory_path() /
               ("vandro-junit-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run with the same process id and test left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string program(const std::string& name) const {
        return (fs::path(SIM_PROGRAMS_DIR) / (name + ".app")).string();
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    sim_support::Outcome simulate(const std::vector<std::string>& args) const {
        return sim_support::Process(VANDRO_SIM).args(args).mergeErrors().timeout(300).run();
    }
    // xmllint's verdict on the report against the schema CI systems expect.
    void expectValid(const std::string& report) const {
        const sim_support::Outcome lint =
            sim_support::Process("/usr/bin/xmllint")
                .args({"--noout", "--schema", JUNIT_SCHEMA, report})
                .mergeErrors()
                .run();
        EXPECT_EQ(lint.status, 0) << lint.out << sim_support::readFile(report);
    }

    fs::path dir_;
};

} // namespace

// Each kind of ending becomes one testcase with its status, and a failure
// type that says what happened: a pass, a module's own result, a guest fault
// whose message went to its --log, a line the simulator refuses, a missing
// module, a picture that differs, a hang, a deadlock and a time limit (none
// of which the module "returned", whatever their status).
TEST_F(Junit, EachScenarioIsATestcaseWithItsStatusAndFirstMessage) {
    if (!fs::exists(program("basics")))
        GTEST_SKIP() << "build the console tree first";
    // A picture the display program never shows.
    const sim_support::Outcome drawn =
        sim_support::Process("/usr/bin/convert")
            .args({"-size", "320x240", "xc:#123456", file("other.png")})
            .mergeErrors()
            .run();
    // A 320x240 picture in one flat colour, which the display program's frame 1 must differ from.
    ASSERT_EQ(drawn.status, 0) << drawn.out;

    // (misbehave.app picks what to do by its own file name: copy it.)
    fs::copy_file(program("misbehave"), dir_ / "null.app");
    fs::copy_file(program("misbehave"), dir_ / "spin.app");
    fs::copy_file(program("misbehave"), dir_ / "deadlock.app");
    std::ofstream(dir_ / "ci batch.txt")
        << "# passes <quietly> & \"well\"\n"
        << "--result-status 0 " << program("basics") << "\n"
        << "\n"
        << program("basics") << "\n"
        << "# faults, told in its log\n"
        << "--log " << file("null.log") << " " << file("null.app") << "\n"
        << "# a bad line\n"
        << "--bogus " << program("basics") << "\n"
        << "# no module\n"
        << file("missing.app") << "\n"
        << "# another picture\n"
        << "--expect-screenshot frame:1:" << file("other.png") << " " << program("display")
        << "\n"
        << "# spins\n"
        << "--watchdog 1s " << file("spin.app") << "\n"
        << "# waits for ever\n"
        << "--deadlock-after 1s " << file("deadlock.app") << "\n"
        << "# spins to the end\n"
        << "--until 1s " << file("spin.app") << "\n";
    // The report goes into a subfolder created just below; a report whose folder is missing ends
    // the run with 73 before any scenario.
    const std::string report = file("out/results.xml");
    fs::create_directories(dir_ / "out");
    const sim_support::Outcome o =
        simulate({"--headless", "--batch", file("ci batch.txt"), "--junit", report});
    EXPECT_EQ(o.status, 42) << "the first status that is not 0\n" << o.out;
    expectValid(report);

    const std::string xml = sim_support::readFile(report);
    // Nine scenarios: six failures, two errors (the bad line and the missing module) and one pass.
    EXPECT_NE(xml.find(R"(<testsuite name="ci batch.txt" tests="9" failures="6" errors="2")"),
              std::string::npos)
        << xml;
    const std::vector<Case> cases = casesOf(xml);
    // A hard stop, since the loop below indexes expected by the cases' positions.
    ASSERT_EQ(cases.size(), 9u) << xml;
    const struct {
        const char* name;
        const char* status;
        const char* problem;
        const char* says; // in the message
        const char* type;
    } expected[] = {
        {"passes <quietly> & \"well\"", "0", "", "", ""},
        {"line 4", "42", "failure", "exit status 42: the module returned 42",
         "exit status 42: the module returned 42"},
        {"faults, told in its log", "68", "failure", "read of 0x00000020",
         "exit status 68: guest fault"},
        {"a bad line", "64", "error", "unknown option '--bogus'", "exit status 64: usage error"},
        {"no module", "66", "error", "missing.app",
         "exit status 66: module file cannot be read"},
        {"another picture", "74", "failure", "differs from", "exit status 74: picture differs"},
        {"spins", "75", "failure", "hang: ", "exit status 75: hang"},
        {"waits for ever", "71", "failure", "semaphore", "exit status 71: deadlock"},
        {"spins to the end", "69", "failure", "time limit", "exit status 69: time limit"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(cases[i].name, expected[i].name);
        EXPECT_EQ(cases[i].status, expected[i].status);
        EXPECT_EQ(cases[i].problem, expected[i].problem);
        EXPECT_NE(cases[i].message.find(expected[i].says), std::string::npos) << cases[i].message;
        EXPECT_EQ(cases[i].message.find('\n'), std::string::npos) << "one line only";
        EXPECT_EQ(cases[i].type, expected[i].type);
        // Only endings the module returned may say "returned N": the hang's status 75, for one,
        // must not appear anywhere as "returned 75".
        if (std::string(expected[i].type).find("returned") == std::string::npos)
            EXPECT_EQ(xml.find("returned " + cases[i].status), std::string::npos) << xml;
    }
}

// N shares of a batch run every scenario exactly once between them, whatever
// N, including more shares than scenarios; a malformed line belongs to one
// share like any other.
TEST_F(Junit, ShardsPartitionABatchExactly) {
    if (!fs::exists(program("basics")))
        GTEST_SKIP() << "build the console tree first";
    // Seven scenarios, each a line of options only; scenario 5 is an unclosed quote, a malformed
    // line that still counts as one scenario.
    const int scenarios = 7;
    {
        std::ofstream batch(dir_ / "batch.txt");
        batch << "# the module and --result-status come from the command line\n\n";
        for (int i = 1; i <= scenarios; ++i) {
            batch << "# scenario " << i << "\n";
            batch << (i == 5 ? "\"unclosed" : "--log " + file("log" + std::to_string(i))) << "\n";
            // A comment followed by a blank line names nothing, so each scenario keeps the name of
            // the comment just above it.
            batch << "# not a name: a blank line follows\n\n";
        }
    }

    // Nine shares of seven scenarios leave at least two shares empty, whose reports must still
    // validate.
    for (int count : {1, 3, 9}) {
        // A multiset, so a scenario run by two shares shows up twice and fails the comparison.
        std::multiset<std::string> seen;
        for (int index = 1; index <= count; ++index) {
            const std::string share = std::to_string(index) + "/" + std::to_string(count);
            // Every share writes the same report path; it is read back before the next share
            // overwrites it.
            const std::string report = file("shard.xml");
            const sim_support::Outcome o =
                simulate({"--headless", "--result-status", "0", "--batch", file("batch.txt"),
                          "--shard", share, "--junit", report, program("basics")});
            expectValid(report);
            for (const Case& c : casesOf(sim_support::readFile(report))) {
                seen.insert(c.name);
                // The malformed scenario is a usage error, 64; the rest pass through the
                // --result-status 0 given on the command line.
                EXPECT_EQ(c.status, c.name == "scenario 5" ? "64" : "0") << share << o.out;
            }
        }
        std::multiset<std::string> all;
        for (int i = 1; i <= scenarios; ++i)
            all.insert("scenario " + std::to_string(i));
        EXPECT_EQ(seen, all) << count << " shards";
    }
}

TEST_F(Junit, BadSharesAndMisplacedOptionsAreUsageErrors) {
    const std::string basics = program("basics");
    std::ofstream(dir_ / "batch.txt") << basics << "\n";
    // Shares out of range (0/3, 4/3), without a slash, with a zero count or not numeric are
    // refused, as are --junit and --shard without --batch.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--batch", file("batch.txt"), "--shard", "0/3"}, "--shard wants I/N"},
        {{"--batch", file("batch.txt"), "--shard", "4/3"}, "--shard wants I/N"},
        {{"--batch", file("batch.txt"), "--shard", "3"}, "--shard wants I/N"},
        {{"--batch", file("batch.txt"), "--shard", "1/0"}, "--shard wants I/N"},
        {{"--batch", file("batch.txt"), "--shard", "a/b"}, "--shard wants I/N"},
        {{"--junit", file("r.xml"), basics}, "go with --batch"},
        {{"--shard", "1/2", basics}, "go with --batch"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--headless");
        const sim_support::Outcome o = simulate(args);
        // 64 is the usage-error status, the same one a bad batch line gets.
        EXPECT_EQ(o.status, 64) << o.out;
        EXPECT_NE(o.out.find(c.says), std::string::npos) << o.out;
    }
    // An unwritable report is found before any scenario runs.
    const sim_support::Outcome o = simulate(
        {"--headless", "--batch", file("batch.txt"), "--junit", file("no/such/dir/r.xml")});
    // 73 for a report that cannot be written; no "exit status" text in the output shows that no
    // scenario was run.
    EXPECT_EQ(o.status, 73) << o.out;
    EXPECT_EQ(o.out.find("exit status"), std::string::npos) << "a scenario ran\n" << o.out;
}
