/*
 * Runs host programs for a conformance run and writes its generated files. runProgram finds a bare
 * program name on PATH, runs it in the given folder with standard error merged into standard
 * output and a time limit, and reduces the outcome to a Ran. writeIfChanged leaves identical files
 * untouched, and cmakeQuoted makes a CMake string argument.
 */
#include "workspace.h"

#include <sim_support/process.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace conformance {

namespace {

// A program named without a folder, found on PATH as a shell would.
fs::path onPath(const std::string& program) {
    // A name with a slash is already a path, so PATH is not searched.
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH entry means the current folder, so PATH ":/opt/bin" tries ./ninja before
        // /opt/bin/ninja.
        fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    // When no folder holds an executable of that name, the bare name is passed on unchanged.
    return program;
}

} // namespace

Ran runProgram(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
               double seconds) {
    sim_support::Outcome outcome =
        sim_support::Process(onPath(program)).args(args).workDir(dir).mergeErrors().timeout(seconds).run();
    Ran ran;
    // A program that never started gets 127, the status a shell gives for a command it cannot run,
    // and the reason replaces its output.
    ran.status = outcome.started() ? outcome.status : 127;
    ran.output = outcome.started() ? outcome.out : outcome.problem;
    if (outcome.timedOut)
        ran.output += "\n(stopped after " + std::to_string(static_cast<int>(seconds)) + " s)";
    return ran;
}

void writeIfChanged(const fs::path& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == text)
            return;
    }
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string cmakeQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Escaping $ as well keeps CMake from expanding a ${...} reference, so a$b becomes "a\$b".
        if (c == '"' || c == '\\' || c == '$')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace conformance
