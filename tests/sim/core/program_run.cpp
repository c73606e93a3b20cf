/*
 * Helpers behind the core tests. A ProgramFolder makes a private temporary directory for each
 * instance and copies a built program image into it. runProgram loads that image into a Machine
 * whose file root is the folder, runs it to its end, and gathers the outcome, the statistics and
 * everything the machine logged into a ProgramRun. A program must be installed into the folder
 * before runProgram reads it from there.
 */
#include "program_run.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace simtest {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder() {
    // The process id plus a shared counter keeps folder names apart, both between test processes
    // running at once and between folders made in one process.
    static std::atomic<int> serial{0};
    path_ = fs::temp_directory_path() /
            ("vandro-sim-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    // Anything left under the same name is removed first, so every folder starts empty.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ProgramFolder::~ProgramFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path programImage(const std::string& program) {
    return fs::path(SIM_PROGRAMS_DIR) / (program + ".app");
}

bool ProgramFolder::install(const std::string& program, const std::string& asName) {
    const fs::path image = programImage(program);
    if (!fs::exists(image))
        return false;
    fs::copy_file(image, path_ / asName, fs::copy_options::overwrite_existing);
    return true;
}

std::vector<uint8_t> readImage(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable path gives an empty vector; loader_test takes that to mean the
    // program has not been built.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ProgramRun::failedChecks() const {
    std::vector<std::string> failed;
    std::istringstream lines(log);
    // rfind at position 0 matches only lines that start with FAIL, not lines that merely contain
    // it.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("FAIL", 0) == 0)
            failed.push_back(line);
    return failed;
}

ProgramRun runProgram(const ProgramFolder& folder, const std::string& fileName, RecordingHost& host,
                      vandro::sim::Settings settings) {
    // Zero means no limit was chosen, so the run gets 60 s of virtual time.
    if (!settings.untilMicros)
        settings.untilMicros = 60'000'000;
    std::ostringstream log;
    vandro::sim::Machine machine(settings, host, log, folder.path());
    // A LoadError from load is not caught here, so it reaches the calling test.
    machine.load(readImage(folder.path() / fileName), fileName);
    ProgramRun run;
    run.end = machine.run();
    run.stats = machine.stats();
    run.log = log.str();
    return run;
}

} // namespace simtest
