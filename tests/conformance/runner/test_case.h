// One test of a library's own test suite, as the suites' harnesses describe it
// in the test's comments, and what became of it here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace conformance {

enum class Language { C, Cxx };

struct TestCase {
    std::string suite;                   // "libstdc++" or "newlib"
    std::string name;                    // path below the suite's root: "27_io/.../1.cc"
    std::filesystem::path source;
    Language language = Language::Cxx;
    bool isRun = false;                  // a test that runs (not only compiles)
    bool forThisTarget = true;           // its selectors keep it for an ARM EABI simulator
    bool expectedToFail = false;         // its own xfail for this target
    std::string standard;                // -std=... it is compiled with (C++ only)
    std::vector<std::string> options;    // further compile options it asks for
    std::vector<std::string> requires;   // "namedlocale", "effective-target=pthread", ...
    bool alone = false;                  // replaces global operators: a module of its own
    std::vector<std::string> output;     // globs its output's first lines must match, in order
};

enum class Verdict {
    Pass,
    Fail,           // ran and failed: a VERIFY, a fault, abort, a non-zero result
    Timeout,        // still running at the time limit, or spinning
    CompileFail,
    LinkFail,
    ExpectedFail,   // failed as its own directives say it does on this target
    KnownFail,      // failed, and listed as a known fault still to mend
    NotApplicable,  // listed, with its reason, as not for a console
    Unsupported,    // its directives keep it for other targets
};

const char* verdictName(Verdict verdict);

struct Result {
    Verdict verdict = Verdict::Fail;
    std::string detail;                  // the first line saying why, or the listed reason
};

} // namespace conformance
