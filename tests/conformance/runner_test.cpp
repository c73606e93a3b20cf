// The conformance runner's readings: a libstdc++ test's directives (which
// decide how a test is built and whether it runs here at all), a module's
// output (which decides each test's verdict), and the not-applicable list.
#include "directives.h"
#include "expectations.h"
#include "runs.h"

#include <gtest/gtest.h>

#include <fstream>

namespace conformance {
namespace {

// One directive reading: the source text given to readDirectives and every TestCase field it is
// expected to set.
struct DirectiveCase {
    const char* name;
    const char* text;
    bool isRun;
    bool forThisTarget;
    bool expectedToFail;
    const char* standard;
    std::vector<std::string> options;
    std::vector<std::string> requires;
};

class Directives : public testing::TestWithParam<DirectiveCase> {};

// Each field is compared on its own, so a failing case reports every field that differs.
TEST_P(Directives, AreReadForAnArmSimulator) {
    const DirectiveCase& c = GetParam();
    TestCase test;
    readDirectives(c.text, test);
    EXPECT_EQ(test.isRun, c.isRun);
    EXPECT_EQ(test.forThisTarget, c.forThisTarget);
    EXPECT_EQ(test.expectedToFail, c.expectedToFail);
    EXPECT_EQ(test.standard, c.standard);
    EXPECT_EQ(test.options, c.options);
    EXPECT_EQ(test.requires, c.requires);
}

// Without a standard directive a test gets -std=gnu++17. A run target of c++2a raises it to
// gnu++20, while c++11 and a negated c++20 keep the default. An explicit dg-options standard wins
// over the target. A foreign triplet, a "! simulator" target or a debug-mode requirement marks the
// test as not for this target. An xfail counts only when it names arm*-*-eabi, or when its options
// are among those given. Only options aimed at simulators are kept. Of the four requirements, only
// namedlocale and the pthread effective target remain. Directive text inside a string literal is
// not read.
const DirectiveCase kDirectives[] = {
    {"NoDirectiveRuns", "int main() {}\n", true, true, false, "-std=gnu++17", {}, {}},
    {"CompileOnly", "// { dg-do compile }\n", false, true, false, "-std=gnu++17", {}, {}},
    {"Cxx20TargetRaisesTheStandard", "// { dg-do run { target c++2a } }\n", true, true, false,
     "-std=gnu++20", {}, {}},
    {"OlderTargetKeepsTheDefault", "// { dg-do run { target c++11 } }\n", true, true, false,
     "-std=gnu++17", {}, {}},
    {"ExplicitStandardWins", "// { dg-options \"-std=gnu++2a\" }\n// { dg-do run { target c++2a } }\n",
     true, true, false, "-std=gnu++2a", {}, {}},
    {"NegatedStandardHolds", "// { dg-do run { target { ! c++20 } } }\n", true, true, false,
     "-std=gnu++17", {}, {}},
    {"OtherTriplet", "// { dg-do run { target *-*-mingw* } }\n", true, false, false, "-std=gnu++17",
     {}, {}},
    {"XfailOnArmEabi", "// { dg-do run { xfail arm*-*-elf arm*-*-eabi } }\n", true, true, true,
     "-std=gnu++17", {}, {}},
    {"NotOnSimulators", "// { dg-do run { target { { ! lp64 } && { ! simulator } } } }\n", true,
     false, false, "-std=gnu++17", {}, {}},
    {"SimulatorOptionsApply",
     "// { dg-options \"-DWIDTH=500000\" { target simulator } }\n// { dg-options \"-DX=1\" { target "
     "{ ! simulator } } }\n",
     true, true, false, "-std=gnu++17", {"-DWIDTH=500000"}, {}},
    {"Requirements",
     "// { dg-require-namedlocale \"de_DE.ISO8859-15\" }\n// { dg-require-fileio \"\" }\n"
     "// { dg-require-effective-target cxx11_abi }\n// { dg-require-effective-target pthread }\n",
     true, true, false, "-std=gnu++17", {}, {"namedlocale", "effective-target=pthread"}},
    {"XfailWithOptionsNotGiven", "// { dg-xfail-run-if \"x\" { *-*-* } { \"-fno-rtti\" } }\n", true,
     true, false, "-std=gnu++17", {}, {}},
    {"XfailWithOptionsGiven",
     "// { dg-options \"-fno-rtti\" }\n// { dg-xfail-run-if \"x\" { *-*-* } { \"-fno-rtti\" } }\n",
     true, true, true, "-std=gnu++17", {"-fno-rtti"}, {}},
    {"DebugModeOnly", "// { dg-require-debug-mode \"\" }\n", true, false, false, "-std=gnu++17", {},
     {}},
    {"DirectiveTextInCodeIsNoDirective", "const char* s = \"dg-do compile\";\n", true, true, false,
     "-std=gnu++17", {}, {}},
};

// The name field becomes the test's name, so each name in the table must be a unique valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Tests, Directives, testing::ValuesIn(kDirectives),
                         [](const testing::TestParamInfo<DirectiveCase>& info) { return info.param.name; });

// One module output: the process's combined text and exit status, the verdict expected for each
// test number, and text expected in test 3's detail.
struct RunCase {
    const char* name;
    const char* output;
    int status;
    std::map<int, Verdict> verdicts;
    const char* detailOf3; // a part of test 3's detail, when it has one
};

class Runs : public testing::TestWithParam<RunCase> {};

TEST_P(Runs, GiveEachTestItsVerdict) {
    const RunCase& c = GetParam();
    // readRun returns a Result per test number, and only the verdicts are compared as a whole map,
    // so an extra or missing test fails the case.
    std::map<int, Result> results = readRun(c.output, c.status);
    std::map<int, Verdict> verdicts;
    for (const auto& [t, r] : results)
        verdicts[t] = r.verdict;
    EXPECT_EQ(verdicts, c.verdicts);
    // An empty detailOf3 skips the detail check. Otherwise test 3's detail must contain it, and
    // the whole detail is printed on failure.
    if (*c.detailOf3) {
        EXPECT_NE(results[3].detail.find(c.detailOf3), std::string::npos) << results[3].detail;
    }
}

// "@@conformance begin N FILE" opens test N and "@@conformance end N S" closes it with the status
// S its main returned, where 0 passes and anything else fails. A test still open when the process
// ends takes its verdict from the process: status 0 passes, 70 fails with the assertion text in
// its detail, and 75 is a timeout. A mark after other text on the same line is still read. Output
// with no begin mark gives no results at all.
const RunCase kRuns[] = {
    {"ReturnedZeroPasses", "\n@@conformance begin 3 a.cc\n\n@@conformance end 3 0\n", 0,
     {{3, Verdict::Pass}}, ""},
    {"ReturnedOtherFails", "@@conformance begin 3 a.cc\nsomething\n@@conformance end 3 1\n", 0,
     {{3, Verdict::Fail}}, "returned 1"},
    {"FailedVerifyAborts",
     "@@conformance begin 2 a.cc\n@@conformance end 2 0\n@@conformance begin 3 b.cc\n"
     "b.cc:41: void test01(): Assertion 'n == 2' failed.\nvandro-sim: aborted\n",
     70, {{2, Verdict::Pass}, {3, Verdict::Fail}}, "Assertion 'n == 2' failed"},
    {"ExitZeroWithinATestPasses", "@@conformance begin 3 a.cc\n", 0, {{3, Verdict::Pass}}, ""},
    {"WatchdogIsATimeout", "@@conformance begin 3 a.cc\nvandro-sim: hang\n", 75,
     {{3, Verdict::Timeout}}, "hang"},
    {"TextBeforeTheMarkOnOneLine", "partial output@@conformance begin 3 a.cc\n@@conformance end 3 0\n",
     0, {{3, Verdict::Pass}}, ""},
    {"NothingBegan", "vandro-sim: guest fault\n", 68, {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Output, Runs, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// newlib's tests whose .exp checks their output: the lines in order, each
// a glob, blank lines (the driver's own) between them aside.
TEST(Output, MatchesGlobsLineByLine) {
    // The blank lines in the output are skipped. Each remaining line is matched against a glob, so
    // "* U-00000000" matches "2.1.1: U-00000000".
    std::vector<std::string> utf8 = {"", "Set C-UTF-8 locale.", "2.1.1: U-00000000", "", "2.1.2: U-00000080"};
    EXPECT_EQ(outputMismatch(utf8, {"Set C-UTF-8 locale.", "* U-00000000", "* U-00000080"}), std::nullopt);
    // A line that does not match is reported with the offending output line in the message.
    auto wrong = outputMismatch({"a0bca"}, {"a0cba"});
    ASSERT_TRUE(wrong.has_value());
    EXPECT_NE(wrong->find("a0bca"), std::string::npos);
    // Output that ends before the last expected line is reported as too little.
    auto shortOf = outputMismatch({"Set C-UTF-8 locale."}, {"Set C-UTF-8 locale.", "* U-00000000"});
    ASSERT_TRUE(shortOf.has_value());
    EXPECT_NE(shortOf->find("too little"), std::string::npos);
}

// Lines are "PATTERN | REASON". A "require:" pattern matches a test's requirement, and any other
// pattern is a glob on its name. The locale test matches both the first and the last line, yet
// gets the first line's reason. A test that matches no line gets no reason.
TEST(NotApplicable, MatchesByNameAndByRequirementFirstLineFirst) {
    std::string file = testing::TempDir() + "/not-applicable.txt";
    std::ofstream(file) << "# comment\n"
                           "require:namedlocale | no locale data\n"
                           "*/wchar_t/* | no wide characters\n"
                           "27_io/* | everything else\n";
    Expectations list = Expectations::read(file);
    TestCase locale;
    locale.name = "27_io/x/char/1.cc";
    locale.requires = {"namedlocale"};
    TestCase wide;
    wide.name = "21_strings/basic_string/wchar_t/1.cc";
    TestCase plain;
    plain.name = "21_strings/basic_string/char/1.cc";
    EXPECT_EQ(list.reasonFor(locale), "no locale data");
    EXPECT_EQ(list.reasonFor(wide), "no wide characters");
    EXPECT_EQ(list.reasonFor(plain), std::nullopt);
}

TEST(NotApplicable, RefusesALineWithoutItsReason) {
    std::string file = testing::TempDir() + "/bad-list.txt";
    // A line with no "| reason" part makes read throw instead of listing the test silently.
    std::ofstream(file) << "27_io/*\n";
    EXPECT_THROW(Expectations::read(file), std::runtime_error);
}

} // namespace
} // namespace conformance
