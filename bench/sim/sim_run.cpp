#include "sim_run.h"

#include "flat_json.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace simbench {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// posix_spawn's file actions, released however the spawn ends.
class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void open(int fd, const std::string& path, int flags) {
        posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0644);
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

void readReport(const fs::path& path, RunFigures& f) {
    const FlatJson json = FlatJson::parse(readAll(path));
    auto number = [&](const char* key) { return json.number(key).value_or(0.0); };
    if (const auto result = json.number("result"))
        f.result = static_cast<int>(*result);
    f.exitReason = json.text("exit_reason").value_or("");
    f.instructions = number("instructions");
    f.runSeconds = number("real_time_s");
    f.virtualSeconds = number("virtual_time_us") / 1e6;
    f.frames = number("frames_flushed");
    f.audioBuffers = number("audio_buffers_played");
    f.underruns = number("audio_underruns");
}

} // namespace

std::optional<double> RunFigures::logged(const std::string& word) const {
    const size_t at = log.find(word + " ");
    if (at == std::string::npos)
        return std::nullopt;
    std::istringstream in(log.substr(at + word.size()));
    double value = 0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

Simulator::Simulator(fs::path executable, fs::path workDir)
    : executable_(std::move(executable)), workDir_(std::move(workDir)) {}

RunFigures Simulator::run(const fs::path& module, const std::vector<std::string>& options) const {
    const fs::path report = workDir_ / (module.stem().string() + ".json");
    const fs::path log = workDir_ / (module.stem().string() + ".log");
    fs::remove(report);

    std::vector<std::string> args = {executable_.string(), "--headless", "--report",
                                     report.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(module.string());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    FileActions actions;
    actions.open(1, "/dev/null", O_WRONLY);
    actions.open(2, log.string(), O_WRONLY | O_CREAT | O_TRUNC);

    RunFigures f;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) {
        f.problem = "cannot start " + executable_.string();
        return f;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    f.processSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    f.log = readAll(log);

    if (!fs::exists(report)) {
        f.problem = "no report, exit status " + std::to_string(f.status);
        return f;
    }
    try {
        readReport(report, f);
    } catch (const std::exception& e) {
        f.problem = e.what();
    }
    if (f.ok() && (f.status != 0 || f.result != 0))
        f.problem = "exit status " + std::to_string(f.status) + " (" + f.exitReason + ")";
    return f;
}

ProgramShelf::ProgramShelf(fs::path programsDir, fs::path workDir)
    : programsDir_(std::move(programsDir)), workDir_(std::move(workDir)) {}

bool ProgramShelf::has(const std::string& program) const {
    return fs::is_regular_file(programsDir_ / (program + ".app"));
}

fs::path ProgramShelf::place(const std::string& program, const std::string& asName) const {
    const fs::path to = workDir_ / (asName + ".app");
    fs::copy_file(programsDir_ / (program + ".app"), to, fs::copy_options::overwrite_existing);
    return to;
}

} // namespace simbench
