// The folders and programs a conformance run works with, and the steps that
// run host programs (CMake, Ninja, the ARM binutils) there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace conformance {

struct Workspace {
    std::filesystem::path sdk;        // the installed SDK (build/sdk)
    std::filesystem::path work;       // scratch: generated projects, objects, runs
    std::filesystem::path libstdcxx;  // libstdc++-v3/testsuite
    std::filesystem::path newlib;     // newlib's source tree
    std::filesystem::path driver;     // the folder of conformance_driver.cpp
    std::string launcher;             // a compiler launcher (ccache), or empty
    std::string cmake = "cmake";
    std::string ninja = "ninja";
    int jobs = 2;

    std::filesystem::path simulator() const { return sdk / "bin" / "vandro-sim"; }
};

// What a program printed (standard output and error together) and its status.
struct Ran {
    int status = -1;
    std::string output;
};

// Runs a program in `dir` with the given arguments, `seconds` at most.
Ran runProgram(const std::filesystem::path& dir, const std::string& program,
               const std::vector<std::string>& args, double seconds = 3600);

// Writes `text` to `path` unless the file holds it already (so that a
// generated source or project left unchanged rebuilds nothing).
void writeIfChanged(const std::filesystem::path& path, const std::string& text);

// A CMake string argument: quoted, with its quotes and backslashes escaped.
std::string cmakeQuoted(const std::string& text);

} // namespace conformance
