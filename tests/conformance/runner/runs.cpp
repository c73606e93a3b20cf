/*
 * Runs a linked module in the simulator and turns what it prints into one Result per test.
 * runModule clears the module's folder, writes the first pending test's index to conformance.start
 * and runs the simulator. readRun then pairs the "@@conformance begin N" and "end N RET" markers
 * in the output. A test that began without ending is judged from the exit status, and runModule
 * runs again from the tests still without a result. A passing test with expected output is then
 * checked by outputMismatch.
 */
#include "runs.h"

#include <fnmatch.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace conformance {
namespace {

constexpr const char* kBegin = "@@conformance begin ";
constexpr const char* kEnd = "@@conformance end ";

// The line that best says why a test failed, of those it printed: a failed
// VERIFY or assertion, the simulator's own line, else the first.
std::string why(const std::vector<std::string>& lines) {
    // The marks are tried in this order, so an Assertion line anywhere beats an earlier error
    // line. With no mark the first non-empty line is used, and no lines give an empty string.
    for (const char* mark : {"Assertion", "vandro-sim:", "terminate", "error", "FAIL"})
        for (const std::string& l : lines)
            if (l.find(mark) != std::string::npos)
                return l;
    for (const std::string& l : lines)
        if (!l.empty())
            return l;
    return "";
}

std::string trimmedLine(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    // A long line is cut to 300 characters plus "...", so a detail carries at most 303 characters
    // of one line.
    if (line.size() > 300)
        line = line.substr(0, 300) + "...";
    return line;
}

// The module's folder as a first run finds it: the module, and the data
// files of libstdc++'s testsuite, which its tests read by their plain names;
// nothing an earlier run wrote.
void clearRunFolder(const fs::path& dir, const std::string& module, const fs::path& data) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // Keeps each entry whose name starts with the module name followed by ".app"; everything
        // else, including conformance.start and any files tests wrote, is removed.
        if (name.rfind(module + ".app", 0) != 0)
            fs::remove_all(entry.path());
    }
    // Data files are copied flat into the folder with overwrite, so each run starts from
    // unmodified copies.
    if (fs::is_directory(data))
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), dir / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
}

} // namespace

std::map<int, Result> readRun(const std::string& output, int status,
                              std::map<int, std::vector<std::string>>* printedBy) {
    std::map<int, Result> results;
    int current = -1;
    std::vector<std::string> printed;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        line = trimmedLine(line);
        size_t at;
        // Text before the marker on the same line is kept as the new test's first printed line.
        if ((at = line.find(kBegin)) != std::string::npos) {
            current = std::stoi(line.substr(at + std::string(kBegin).size()));
            printed.clear();
            if (at > 0)
                printed.push_back(line.substr(0, at));
        } else if ((at = line.find(kEnd)) != std::string::npos) {
            // Text before the end marker is kept as the test's last printed line before it is
            // stored.
            if (at > 0)
                printed.push_back(line.substr(0, at));
            if (printedBy && current >= 0)
                (*printedBy)[current] = printed;
            std::istringstream fields(line.substr(at + std::string(kEnd).size()));
            int index = -1, returned = -1;
            // For "@@conformance end 3 0" the index is 3 and the return value 0, which is a pass;
            // any other value is a Fail whose detail includes the chosen line.
            fields >> index >> returned;
            if (returned == 0)
                results[index] = {Verdict::Pass, ""};
            else
                results[index] = {Verdict::Fail, "returned " + std::to_string(returned) +
                                                     (printed.empty() ? "" : ": " + why(printed))};
            current = -1;
        } else if (current >= 0) {
            printed.push_back(line);
        }
    }
    // current is set only by the latest begin, so at most one test per run is judged by the exit
    // status; a test whose begin is followed by another begin gets no result here.
    if (current >= 0) {
        if (printedBy)
            (*printedBy)[current] = printed;
        // The test ended the run: by exit(0), as a passing test may; by the
        // time limit or the watchdog; or by a failure.
        if (status == 0)
            results[current] = {Verdict::Pass, ""};
        else if (status == 69 || status == 75)
            results[current] = {Verdict::Timeout, why(printed)};
        else
            results[current] = {Verdict::Fail, "status " + std::to_string(status) + ": " + why(printed)};
    }
    return results;
}

std::optional<std::string> outputMismatch(const std::vector<std::string>& printed,
                                          const std::vector<std::string>& globs) {
    size_t line = 0;
    for (const std::string& glob : globs) {
        // Blank printed lines are skipped before each glob. The globs must match consecutive
        // non-blank lines in order, and printed lines after the last glob are allowed.
        while (line < printed.size() && printed[line].empty())
            ++line;
        if (line >= printed.size())
            return "printed too little: \"" + glob + "\" expected";
        if (fnmatch(glob.c_str(), printed[line].c_str(), 0) != 0)
            return "printed \"" + printed[line] + "\" where \"" + glob + "\" was expected";
        ++line;
    }
    return std::nullopt;
}

std::map<int, Result> runModule(const Workspace& workspace, const Builds& builds, const Module& module,
                                const std::vector<TestCase>& tests, const RunLimits& limits) {
    fs::path dir = builds.moduleDir(module.name);
    clearRunFolder(dir, module.name, builds.testsuiteData());
    std::map<int, Result> results;
    std::vector<int> pending = module.tests;
    while (!pending.empty()) {
        // Names the first pending test as the start; after a run that ended inside a test, the
        // next pass names the first test still without a result.
        std::ofstream(dir / "conformance.start") << pending.front() << "\n";
        // With 4 pending tests at 20 s, the budget is 4 * 20 + 10 = 90 virtual seconds, and the
        // last argument to runProgram is 90 * 4 + 600 = 960.
        int budget = limits.testSeconds * static_cast<int>(pending.size()) + 10;
        Ran ran = runProgram(dir, workspace.simulator().string(),
                             {"--headless", "--until", std::to_string(budget) + "s", "--watchdog",
                              std::to_string(limits.testSeconds) + "s", module.name + ".app"},
                             budget * 4.0 + 600);
        std::map<int, std::vector<std::string>> printed;
        std::map<int, Result> run = readRun(ran.output, ran.status, &printed);
        // Only passing tests are compared with their expected output, so a mismatch turns a pass
        // into a Fail but never changes a failure's detail.
        for (auto& [t, r] : run)
            if (r.verdict == Verdict::Pass && !tests[t].output.empty())
                if (auto mismatch = outputMismatch(printed[t], tests[t].output))
                    r = {Verdict::Fail, *mismatch};
        if (run.empty()) {
            // Nothing began: the module failed before its first test.
            std::istringstream in(ran.output);
            std::string first;
            std::getline(in, first);
            for (int t : pending)
                results[t] = {Verdict::Fail, "the module ended before its tests (status " +
                                                 std::to_string(ran.status) + "): " + trimmedLine(first)};
            break;
        }
        results.insert(run.begin(), run.end());
        std::vector<int> left;
        for (int t : pending)
            if (!results.count(t))
                left.push_back(t);
        // A run that gave no pending test a result would repeat forever, so every pending test is
        // marked failed and the loop stops.
        if (left.size() == pending.size()) {
            for (int t : pending)
                results[t] = {Verdict::Fail, "the module ran none of its tests from here"};
            break;
        }
        pending = left;
    }
    return results;
}

} // namespace conformance
