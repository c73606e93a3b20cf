// vandro-sim --coverage against gcc's own: the module coverage_branches
// (unoptimised) runs in the simulator with --coverage, and the same two
// sources, built for the host with `gcc --coverage -O0`, run with the same
// input; gcov's count of each line must be the tracefile's. The two differ
// only where gcov's notes and the debug line table place a line apart: gcov
// counts `case` labels, which the line table gives no code, and the line
// table gives a function's closing brace the epilogue, which gcov leaves
// uncounted after a `return`. Those are checked to be all that differs.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kSources[] = {"coverage_branches.c", "coverage_main.c"};

// Line number -> count, of one source.
using Counts = std::map<int, uint64_t>;

struct Trace {
    std::map<std::string, Counts> lines;     // by the source's path as recorded
    std::map<std::string, uint64_t> functions; // FNDA by name
};

Trace parseTrace(const std::string& text) {
    Trace trace;
    std::istringstream in(text);
    std::string source;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("SF:", 0) == 0)
            source = line.substr(3);
        else if (line.rfind("DA:", 0) == 0)
            trace.lines[source][std::stoi(line.substr(3))] =
                std::stoull(line.substr(line.find(',') + 1));
        else if (line.rfind("FNDA:", 0) == 0)
            trace.functions[line.substr(line.find(',') + 1)] = std::stoull(line.substr(5));
    }
    return trace;
}

// gcov's text: "    COUNT:   LINE:source", "#####" for a line never run,
// "-" for none; a '*' marks a line with a block never run.
Counts parseGcov(const std::string& text) {
    static const std::regex row(R"(^\s*([0-9]+|#####|=====)\*?:\s*([0-9]+):.*$)");
    Counts counts;
    std::istringstream in(text);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_match(line, m, row) || std::stoi(m[2]) == 0)
            continue;
        counts[std::stoi(m[2])] = m[1].str()[0] == '#' || m[1].str()[0] == '=' ? 0 : std::stoull(m[1]);
    }
    return counts;
}

std::vector<std::string> sourceLines(const std::string& name) {
    std::ifstream in(fs::path(COVERAGE_SOURCE_DIR) / name);
    std::vector<std::string> lines{""}; // numbered from 1
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

class Coverage : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(module()))
            GTEST_SKIP() << module() << " was not built";
        dir_ = fs::temp_directory_path() /
               ("vandro-coverage-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }
    static std::string module() { return std::string(MODULE_DIR) + "/coverage_branches.app"; }
    sim_support::Outcome simulate(std::vector<std::string> args) const {
        args.insert(args.begin(), "--headless");
        args.push_back(module());
        return sim_support::Process(SIMULATOR).args(args).workDir(dir_).timeout(120).run();
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    // The tracefile's counts of `name`, found by the end of its recorded path.
    static const Counts* countsOf(const Trace& trace, const std::string& name) {
        for (const auto& [path, counts] : trace.lines)
            if (path == name || (path.size() > name.size() &&
                                 path.compare(path.size() - name.size() - 1, name.size() + 1,
                                              "/" + name) == 0))
                return &counts;
        return nullptr;
    }

    fs::path dir_;
};

// gcc's own coverage of the same sources and input, on the host, in `host`:
// its exit status in `status`.
void buildAndRunOnTheHost(const fs::path& host, int& status) {
    fs::create_directories(host);
    std::vector<std::string> objects;
    fs::copy_file(fs::path(COVERAGE_SOURCE_DIR) / "coverage_branches.h",
                  host / "coverage_branches.h");
    for (const char* source : kSources) {
        fs::copy_file(fs::path(COVERAGE_SOURCE_DIR) / source, host / source);
        const sim_support::Outcome compiled = sim_support::Process(HOST_CC)
                                                  .args({"--coverage", "-O0", "-c", source})
                                                  .workDir(host)
                                                  .mergeErrors()
                                                  .run();
        ASSERT_EQ(compiled.status, 0) << compiled.out;
        objects.push_back(fs::path(source).replace_extension(".o").string());
    }
    std::vector<std::string> link = {"--coverage", "-o", "reference"};
    link.insert(link.end(), objects.begin(), objects.end());
    ASSERT_EQ(sim_support::Process(HOST_CC).args(link).workDir(host).run().status, 0);
    status = sim_support::Process(host / "reference").workDir(host).run().status;
}

TEST_F(Coverage, CountsEachLineAsGcovDoes) {
    const fs::path host = dir_ / "host";
    int referenceStatus = -1;
    ASSERT_NO_FATAL_FAILURE(buildAndRunOnTheHost(host, referenceStatus));
    const sim_support::Outcome run = simulate({"--coverage", file("run.info")});
    ASSERT_EQ(run.status, referenceStatus) << "both compute the same\n" << run.err;
    const Trace trace = parseTrace(sim_support::readFile(file("run.info")));

    for (const char* source : kSources) {
        SCOPED_TRACE(source);
        const sim_support::Outcome gcov =
            sim_support::Process(GCOV).args({"-t", source}).workDir(host).run();
        ASSERT_EQ(gcov.status, 0) << gcov.err;
        const Counts expected = parseGcov(gcov.out);
        ASSERT_FALSE(expected.empty()) << gcov.out;
        const Counts* found = countsOf(trace, source);
        ASSERT_NE(found, nullptr) << sim_support::readFile(file("run.info"));
        const std::vector<std::string> text = sourceLines(source);
        for (const auto& [line, count] : expected) {
            const auto ours = found->find(line);
            if (ours == found->end()) {
                // A label: gcov counts the jumps to it, the line table has no code there.
                const std::string label = trimmed(text.at(line));
                EXPECT_TRUE(label.rfind("case ", 0) == 0 || label.rfind("default:", 0) == 0)
                    << source << ":" << line << " (" << label << ") counted " << count
                    << " by gcov is missing";
                continue;
            }
            EXPECT_EQ(ours->second, count) << source << ":" << line << ": " << text.at(line);
        }
        for (const auto& [line, count] : *found) {
            if (expected.count(line) == 0) {
                EXPECT_EQ(trimmed(text.at(line)), "}")
                    << source << ":" << line << " is counted " << count << ", not by gcov";
            }
        }
    }
    // Functions: the calls, and none for the one nothing calls.
    const std::map<std::string, uint64_t> calls = {
        {"main", 1}, {"coverageRun", 1}, {"classify", 6}, {"sumTo", 6},
        {"collatzSteps", 6}, {"kindName", 6}, {"larger", 6}, {"neverCalled", 0}};
    for (const auto& [name, count] : calls) {
        ASSERT_EQ(trace.functions.count(name), 1u) << name;
        EXPECT_EQ(trace.functions.at(name), count) << name;
    }
}

// Only the module's own sources, by the paths the build recorded, relative
// to the project; with --coverage-all the libraries' code too.
TEST_F(Coverage, ListsTheModulesOwnSourcesUnlessAskedForAll) {
    ASSERT_EQ(simulate({"--coverage", file("own.info")}).status, 6);
    const Trace own = parseTrace(sim_support::readFile(file("own.info")));
    std::vector<std::string> paths;
    for (const auto& [path, counts] : own.lines)
        paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<std::string>{"tests/module/debug/coverage/coverage_branches.c",
                                               "tests/module/debug/coverage/coverage_main.c"}));

    ASSERT_EQ(simulate({"--coverage", file("all.info"), "--coverage-all"}).status, 6);
    const Trace all = parseTrace(sim_support::readFile(file("all.info")));
    bool runtime = false;
    for (const auto& [path, counts] : all.lines)
        runtime = runtime || path.rfind("runtime/", 0) == 0;
    EXPECT_TRUE(runtime) << "the runtime's sources with --coverage-all";
    EXPECT_EQ(all.lines.at("tests/module/debug/coverage/coverage_branches.c"),
              own.lines.at("tests/module/debug/coverage/coverage_branches.c"));
}

// A second run adds its counts to the file, as lcov merges tracefiles; the
// run itself takes the same virtual time and instructions as without.
TEST_F(Coverage, RunsAddUpAndTheRunIsUnchanged) {
    ASSERT_EQ(simulate({"--report", file("plain.json")}).status, 6);
    ASSERT_EQ(simulate({"--coverage", file("sum.info"), "--report", file("counted.json")}).status, 6);
    const Trace once = parseTrace(sim_support::readFile(file("sum.info")));
    ASSERT_EQ(simulate({"--coverage", file("sum.info")}).status, 6);
    const Trace twice = parseTrace(sim_support::readFile(file("sum.info")));
    ASSERT_EQ(once.lines.size(), twice.lines.size());
    for (const auto& [path, counts] : once.lines)
        for (const auto& [line, count] : counts)
            EXPECT_EQ(twice.lines.at(path).at(line), 2 * count) << path << ":" << line;
    for (const auto& [name, count] : once.functions)
        EXPECT_EQ(twice.functions.at(name), 2 * count) << name;

    const sim_support::Report plain = sim_support::Report::load(file("plain.json"));
    const sim_support::Report counted = sim_support::Report::load(file("counted.json"));
    for (const char* key : {"instructions", "virtual_time_us", "result"})
        EXPECT_EQ(plain.integer(key), counted.integer(key)) << key;

    // Something that is no tracefile is refused, and left as it was.
    std::ofstream(file("notes.info")) << "shopping list\n";
    const sim_support::Outcome refused = simulate({"--coverage", file("notes.info")});
    EXPECT_NE(refused.status, 6);
    EXPECT_NE(refused.err.find("no lcov tracefile"), std::string::npos) << refused.err;
    EXPECT_EQ(sim_support::readFile(file("notes.info")), "shopping list\n");
}

// A tracefile lcov wrote from gcov's data (with its branch records and
// checksums) takes the run's counts beside its own, and lcov reads the
// result.
TEST_F(Coverage, AddsToATracefileLcovWrote) {
    if (std::string(LCOV).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "lcov is not installed";
    const fs::path host = dir_ / "host";
    int status = -1;
    ASSERT_NO_FATAL_FAILURE(buildAndRunOnTheHost(host, status));
    const sim_support::Outcome captured =
        sim_support::Process(LCOV)
            .args({"--capture", "--rc", "lcov_branch_coverage=1", "--directory", host.string(),
                   "--output-file", file("both.info")})
            .mergeErrors()
            .timeout(120)
            .run();
    ASSERT_EQ(captured.status, 0) << captured.out;
    const std::string before = sim_support::readFile(file("both.info"));
    ASSERT_NE(before.find("BRDA:"), std::string::npos) << before;

    ASSERT_EQ(simulate({"--coverage", file("both.info")}).status, status);
    const std::string after = sim_support::readFile(file("both.info"));
    const Trace trace = parseTrace(after);
    EXPECT_EQ(trace.lines.size(), 4u) << "gcov's two sources and the run's\n" << after;
    const Counts& gcovs = trace.lines.at((host / "coverage_branches.c").string());
    const Counts& ours = trace.lines.at("tests/module/debug/coverage/coverage_branches.c");
    EXPECT_EQ(gcovs.at(22), 21u);
    EXPECT_EQ(ours.at(22), 21u);
    EXPECT_NE(after.find("BRDA:"), std::string::npos) << "lcov's branches kept\n" << after;

    const sim_support::Outcome summary =
        sim_support::Process(LCOV)
            .args({"--summary", "--rc", "lcov_branch_coverage=1", file("both.info")})
            .mergeErrors()
            .run();
    EXPECT_EQ(summary.status, 0) << summary.out;
    EXPECT_NE(summary.out.find("lines......:"), std::string::npos) << summary.out;
}

// Debian's genhtml renders the tracefile, run where the sources' recorded
// paths lead (the project's folder).
TEST_F(Coverage, GenhtmlRendersTheTracefile) {
    if (std::string(GENHTML).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "lcov is not installed";
    ASSERT_EQ(simulate({"--coverage", file("run.info")}).status, 6);
    const sim_support::Outcome html =
        sim_support::Process(GENHTML)
            .args({"--output-directory", file("html"), file("run.info")})
            .workDir(TROMBLE_ROOT)
            .mergeErrors()
            .timeout(120)
            .run();
    ASSERT_EQ(html.status, 0) << html.out;
    EXPECT_TRUE(fs::exists(dir_ / "html" / "index.html"));
    // The source shown line by line (genhtml drops the folders all share).
    std::string page;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "html"))
        if (entry.path().filename() == "coverage_branches.c.gcov.html")
            page = sim_support::readFile(entry.path());
    EXPECT_NE(page.find("neverCalled"), std::string::npos) << "no page of the source";
}

} // namespace
