// conformance: runs the C and C++ libraries' own test suites as modules in
// the simulator, built through the installed SDK, and says for each test
// whether it passed, failed (and how), or is listed as not for a console.
#include "builds.h"
#include "catalogue.h"
#include "expectations.h"
#include "parallel.h"
#include "runs.h"

#include <fnmatch.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace fs = std::filesystem;
using namespace conformance;

namespace {

// Printed to standard output on --help and to standard error after each usage error; besides the
// codes listed, main also returns 1 when building or running throws.
const char* kUsage = R"(Usage: conformance --sdk DIR --work DIR --libstdc++ DIR --newlib DIR
                   --driver DIR --not-applicable FILE [OPTIONS]

Builds the tests of libstdc++'s testsuite (27_io, 21_strings, the clocks and
durations of 20_util, random_device, the stdio buffers) and of newlib's C
library testsuite as modules through the installed SDK, runs them headless in
its vandro-sim, and prints each test that did not pass with why, then the
counts of each suite. Tests listed in the not-applicable file are not built;
their reasons are in the file.

Options:
  --only FILE        only the tests named in FILE (one a line, # comments)
  --known-failures FILE  tests that fail for a known fault still to mend
                     ("NAME | WHY", as the not-applicable file): their
                     failure is reported but fails nothing, and a listed test
                     that passes is named, to be taken off the list
  --match GLOB       only the tests whose name matches GLOB (repeatable)
  --batch N          tests linked into one module (default 16)
  --jobs N           parallel builds and runs (default 2)
  --test-seconds N   virtual seconds a test may run (default 20)
  --cmake PATH, --ninja PATH, --launcher PATH   the build's programs
  --list             print the tests and what their directives say; build nothing
Ends with 0 when no test failed, 1 when one did, 2 on a usage error.
)";

// Settings gathered from the command line; batch and testSeconds stay at 16 and 20 unless given,
// and an empty path means the option was not given.
struct Options {
    Workspace workspace;
    fs::path notApplicable;
    fs::path only;
    fs::path known;
    std::vector<std::string> match;
    int batch = 16;
    RunLimits limits;
    bool list = false;
};

// Walks argv once, and each numeric option is clamped to at least 1, so "--batch 0" gives batches
// of one test.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i past the value, so the loop's own ++i moves on to the next option; a missing
        // value exits with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "conformance: " << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--sdk") o.workspace.sdk = value();
        else if (a == "--work") o.workspace.work = value();
        else if (a == "--libstdc++") o.workspace.libstdcxx = value();
        else if (a == "--newlib") o.workspace.newlib = value();
        else if (a == "--driver") o.workspace.driver = value();
        else if (a == "--not-applicable") o.notApplicable = value();
        else if (a == "--only") o.only = value();
        else if (a == "--known-failures") o.known = value();
        else if (a == "--match") o.match.push_back(value());
        else if (a == "--batch") o.batch = std::max(1, std::stoi(value()));
        else if (a == "--jobs") o.workspace.jobs = std::max(1, std::stoi(value()));
        else if (a == "--test-seconds") o.limits.testSeconds = std::max(1, std::stoi(value()));
        else if (a == "--cmake") o.workspace.cmake = value();
        else if (a == "--ninja") o.workspace.ninja = value();
        else if (a == "--launcher") o.workspace.launcher = value();
        else if (a == "--list") o.list = true;
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else {
            std::cerr << "conformance: unknown option " << a << "\n" << kUsage;
            std::exit(2);
        }
    }
    // The six paths are needed even with --list, because the catalogue is read from the suite
    // folders before anything is printed.
    if (o.workspace.sdk.empty() || o.workspace.work.empty() || o.workspace.libstdcxx.empty() ||
        o.workspace.newlib.empty() || o.workspace.driver.empty() || o.notApplicable.empty()) {
        std::cerr << "conformance: --sdk, --work, --libstdc++, --newlib, --driver and "
                     "--not-applicable are needed\n"
                  << kUsage;
        std::exit(2);
    }
    // Made absolute so the paths later built from it do not depend on the current directory.
    o.workspace.work = fs::absolute(o.workspace.work);
    return o;
}

// Reads the --only file: text after '#' is dropped and both ends are trimmed, blank results are
// skipped, and a repeated name counts once.
std::set<std::string> namesIn(const fs::path& file) {
    std::set<std::string> names;
    std::ifstream in(file);
    if (!in) {
        std::cerr << "conformance: cannot read " << file << "\n";
        std::exit(2);
    }
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // line is erased.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        line.erase(0, line.find_first_not_of(" \t"));
        if (!line.empty())
            names.insert(line);
    }
    return names;
}

// Both filters apply together: a test must be in the --only list when one was given, and then
// match at least one --match glob when any were given.
bool wanted(const Options& o, const std::set<std::string>& only, const TestCase& t) {
    if (!o.only.empty() && !only.count(t.name))
        return false;
    if (o.match.empty())
        return true;
    return std::any_of(o.match.begin(), o.match.end(),
                       [&](const std::string& g) { return fnmatch(g.c_str(), t.name.c_str(), 0) == 0; });
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The modules of a list of tests: batches of `size` in name order, each
// test that replaces global operators in a module of its own.
std::vector<Module> batches(const std::vector<TestCase>& tests, const std::vector<int>& which, int size,
                            const std::string& prefix) {
    std::vector<Module> modules;
    Module current;
    // Names come from the count of modules so far, so batches and solo modules share one
    // numbering: b0, b1 for a solo test, b2 and so on.
    auto close = [&] {
        if (current.tests.empty())
            return;
        current.name = prefix + std::to_string(modules.size());
        modules.push_back(current);
        current = Module{};
    };
    for (int t : which) {
        if (tests[t].alone) {
            Module solo;
            solo.tests = {t};
            solo.alone = true;
            // The open batch is closed first so it keeps the lower number, and filling resumes in
            // an empty batch after the solo module.
            close();
            solo.name = prefix + std::to_string(modules.size());
            modules.push_back(solo);
            continue;
        }
        // A batch closes when full or when the next test is from the other suite, so libstdc++ and
        // newlib tests never share one; with size 16 and 20 libstdc++ tests, b0 gets 16 and b1
        // gets 4.
        if (!current.tests.empty() && (static_cast<int>(current.tests.size()) >= size ||
                                       tests[current.tests.front()].suite != tests[t].suite))
            close();
        current.tests.push_back(t);
    }
    // Closes the last, partly filled batch; close does nothing when it is empty.
    close();
    return modules;
}

// One module per test, named "s" plus the test's index in runnable (e.g. "s42"), and marked alone.
std::vector<Module> solos(const std::vector<int>& which) {
    std::vector<Module> modules;
    for (int t : which) {
        Module m;
        m.name = "s" + std::to_string(t);
        m.tests = {t};
        m.alone = true;
        modules.push_back(m);
    }
    return modules;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    auto start = std::chrono::steady_clock::now();
    Expectations expectations = Expectations::read(o.notApplicable);
    std::set<std::string> only;
    if (!o.only.empty())
        only = namesIn(o.only);
    std::optional<Expectations> known;
    if (!o.known.empty())
        known = Expectations::read(o.known);

    // Every test of the suites with its verdict so far: not for this target,
    // listed as not applicable, or to be built and run.
    std::vector<TestCase> all = libstdcxxTests(o.workspace.libstdcxx);
    // newlib tests are appended after the libstdc++ ones and are read with the SDK's picolibc.h
    // passed along.
    for (TestCase& t : newlibTests(o.workspace.newlib, o.workspace.sdk / "include" / "picolibc" / "picolibc.h"))
        all.push_back(std::move(t));
    std::vector<TestCase> runnable;
    // Holds pointers into `all`, which is not resized after this point, so they stay valid through
    // the report.
    std::vector<std::pair<const TestCase*, Result>> decided;
    std::set<std::string> seen;
    for (const TestCase& t : all) {
        // Compile-only tests and filtered-out tests get no verdict at all; seen records the rest
        // so unknown --only names can be reported.
        if (!t.isRun || !wanted(o, only, t))
            continue;
        seen.insert(t.name);
        // Target selectors are checked before the not-applicable list, so a test kept for other
        // targets reports Unsupported even when the list names it.
        if (!t.forThisTarget)
            decided.push_back({&t, {Verdict::Unsupported, "its directives keep it for other targets"}});
        else if (auto reason = expectations.reasonFor(t))
            decided.push_back({&t, {Verdict::NotApplicable, *reason}});
        else
            runnable.push_back(t);
    }
    // Fails with 2 for an --only name that is not a run test; this includes a name that a --match
    // glob excluded.
    for (const std::string& name : only)
        if (!seen.count(name)) {
            std::cerr << "conformance: " << name << " (in " << o.only << ") is no run test of the suites\n";
            return 2;
        }
    // Prints before anything is created or built: the decided tests with their verdicts, then the
    // runnable ones with their standard, options and flags.
    if (o.list) {
        for (const auto& [t, r] : decided)
            std::cout << t->name << "\t" << verdictName(r.verdict) << "\t" << r.detail << "\n";
        for (const TestCase& t : runnable)
            std::cout << t.name << "\trun\t" << t.standard << " " << joined(t.options)
                      << (t.expectedToFail ? " (xfail)" : "") << (t.alone ? " (alone)" : "")
                      << (t.requires.empty() ? "" : " requires: " + joined(t.requires)) << "\n";
        return 0;
    }

    fs::create_directories(o.workspace.work);
    std::map<int, Result> results;
    // Guards results while runAll's worker threads merge each module's map into it.
    std::mutex lock;
    try {
        Builds builds(o.workspace, runnable);
        std::cerr << "conformance: compiling " << runnable.size() << " tests\n";
        builds.compileObjects();
        builds.privatizeObjects();
        std::cerr << "conformance: compiled in " << static_cast<int>(secondsSince(start)) << " s\n";
        // Only tests whose objects compiled go into modules.
        std::vector<int> built;
        for (int t = 0; t < static_cast<int>(runnable.size()); ++t)
            if (builds.compiled(t))
                built.push_back(t);

        // Batches first; the tests of a batch that does not link, and those
        // that fail within a batch, again each in a module of its own, whose
        // result is the test's.
        auto runAll = [&](const std::vector<Module>& modules, std::map<int, Result>& into) {
            // Links all the given modules, then runs only those whose names come back as linked;
            // it returns the names so callers can find the modules that did not link.
            std::vector<std::string> linked = builds.linkModules(modules);
            std::vector<Module> toRun;
            for (const Module& m : modules)
                if (std::find(linked.begin(), linked.end(), m.name) != linked.end())
                    toRun.push_back(m);
            // Each module runs on one of up to jobs threads. Its results are merged under the
            // lock, and insert keeps any entry already there.
            parallelFor(static_cast<int>(toRun.size()), o.workspace.jobs, [&](int i) {
                std::map<int, Result> r = runModule(o.workspace, builds, toRun[i], runnable, o.limits);
                std::lock_guard<std::mutex> guard(lock);
                into.insert(r.begin(), r.end());
            });
            return linked;
        };
        std::vector<Module> first = batches(runnable, built, o.batch, "b");
        std::vector<std::string> linked = runAll(first, results);
        // A batch that did not link: the tests its errors name each alone,
        // the others in a batch again.
        std::vector<int> again;
        std::vector<int> rebatch;
        // Alone modules and linked batches are skipped. When blamedByLink names no test, every
        // test of the batch is run again alone. Otherwise only the named tests are, and the rest
        // are batched again as r0, r1 and so on.
        for (const Module& m : first) {
            if (m.alone || std::find(linked.begin(), linked.end(), m.name) != linked.end())
                continue;
            std::vector<int> blamed = builds.blamedByLink(m.name);
            for (int t : m.tests)
                if (blamed.empty() || std::find(blamed.begin(), blamed.end(), t) != blamed.end())
                    again.push_back(t);
                else
                    rebatch.push_back(t);
        }
        // A second-round batch that again fails to link sends all of its tests to the solo pass;
        // it is not split further.
        if (!rebatch.empty()) {
            std::vector<Module> second = batches(runnable, rebatch, o.batch, "r");
            std::vector<std::string> relinked = runAll(second, results);
            for (const Module& m : second)
                if (std::find(relinked.begin(), relinked.end(), m.name) == relinked.end())
                    again.insert(again.end(), m.tests.begin(), m.tests.end());
        }
        // A test that failed beside others: again alone, in case another
        // test of its module was the cause.
        // (A known failure is not worth a module of its own.)
        for (const auto& [t, r] : results)
            if (r.verdict == Verdict::Fail && !runnable[t].alone &&
                !(known && known->reasonFor(runnable[t])))
                again.push_back(t);
        // Sorted and deduplicated, so each test gets one solo module and the solo modules follow
        // index order.
        std::sort(again.begin(), again.end());
        again.erase(std::unique(again.begin(), again.end()), again.end());
        if (!again.empty()) {
            std::cerr << "conformance: " << again.size() << " tests again, each alone\n";
            // Erased first because runAll's insert would not replace an existing entry, and the
            // solo run's result is meant to be the test's result.
            for (int t : again)
                results.erase(t);
            runAll(solos(again), results);
        }
        // Applied last with operator[], so these results replace any run result for the same test.
        for (const auto& [t, r] : builds.failures())
            results[t] = r;
    } catch (const std::exception& e) {
        // Any exception from building or running ends the program with 1, and no report or
        // results.tsv is written.
        std::cerr << "conformance: " << e.what() << "\n";
        return 1;
    }

    // The report: what did not pass, then the counts of each suite.
    std::map<std::string, std::map<Verdict, int>> counts;
    // results.tsv gets one line for every decided and runnable test, passes included, while
    // standard output shows only what did not pass.
    std::ofstream table(o.workspace.work / "results.tsv");
    bool failed = false;
    for (const auto& [t, r] : decided) {
        counts[t->suite][r.verdict]++;
        table << t->name << "\t" << verdictName(r.verdict) << "\t" << r.detail << "\n";
    }
    for (int t = 0; t < static_cast<int>(runnable.size()); ++t) {
        // A runnable test that ends with no result at all counts as a failure.
        Result r = results.count(t) ? results[t] : Result{Verdict::Fail, "no result"};
        std::optional<std::string> knownReason = known ? known->reasonFor(runnable[t]) : std::nullopt;
        // A directive's xfail is checked before the known-failures list: a Fail or Timeout becomes
        // ExpectedFail, while an xfail test that passes stays Pass. A listed test with any other
        // verdict that is not a pass becomes KnownFail, compile and link failures included. A
        // listed test that passed is only announced.
        if (runnable[t].expectedToFail && (r.verdict == Verdict::Fail || r.verdict == Verdict::Timeout))
            r = {Verdict::ExpectedFail, "its directives expect a failure here: " + r.detail};
        else if (knownReason && r.verdict != Verdict::Pass)
            r = {Verdict::KnownFail, *knownReason + " (now: " + verdictName(r.verdict) + ", " + r.detail + ")"};
        else if (knownReason)
            std::cout << "now passes (take it off " << o.known.string() << "): " << runnable[t].name << "\n";
        counts[runnable[t].suite][r.verdict]++;
        table << runnable[t].name << "\t" << verdictName(r.verdict) << "\t" << r.detail << "\n";
        // Only a verdict other than Pass, ExpectedFail or KnownFail sets failed; decided tests
        // never do, so they cannot make the exit code 1.
        if (r.verdict == Verdict::KnownFail)
            std::cout << "known-fail: " << runnable[t].name << ": " << r.detail << "\n";
        else if (r.verdict != Verdict::Pass && r.verdict != Verdict::ExpectedFail) {
            failed = true;
            std::cout << verdictName(r.verdict) << ": " << runnable[t].name << ": " << r.detail << "\n";
        }
    }
    // One line per suite in the map's alphabetical order, listing every verdict in the fixed order
    // below, with 0 for those not seen.
    for (const auto& [suite, byVerdict] : counts) {
        std::cout << "conformance: " << suite << ":";
        const char* sep = " ";
        for (Verdict v : {Verdict::Pass, Verdict::Fail, Verdict::Timeout, Verdict::CompileFail,
                          Verdict::LinkFail, Verdict::ExpectedFail, Verdict::KnownFail,
                          Verdict::NotApplicable,
                          Verdict::Unsupported}) {
            auto it = byVerdict.find(v);
            std::cout << sep << (it == byVerdict.end() ? 0 : it->second) << " " << verdictName(v);
            sep = ", ";
        }
        std::cout << "\n";
    }
    std::cout << "conformance: " << static_cast<int>(secondsSince(start)) << " s; every result in "
              << (o.workspace.work / "results.tsv").string() << "\n";
    // 1 when any runnable test ended in a verdict other than Pass, ExpectedFail or KnownFail, else
    // 0.
    return failed ? 1 : 0;
}
