#include "batch_file.h"
#include "exit_status.h"
#include "host_session.h"
#include "options.h"

#include "vandro/frontend/error.h"
#include "vandro/frontend/report.h"
#include "vandro/sim/machine.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

namespace {

using namespace vandro;
using cli::ExitStatus;

int statusOf(const sim::RunEnd& end) {
    switch (end.outcome) {
    case sim::Outcome::Returned:
        return end.result & 0xFF;
    case sim::Outcome::UnknownService:
        return ExitStatus::kUnknownService;
    case sim::Outcome::GuestFault:
        return ExitStatus::kGuestFault;
    case sim::Outcome::TimeLimit:
        return ExitStatus::kTimeLimit;
    case sim::Outcome::Aborted:
        return ExitStatus::kAborted;
    case sim::Outcome::Deadlock:
        return ExitStatus::kDeadlock;
    case sim::Outcome::Stopped:
    case sim::Outcome::Running:
        return ExitStatus::kStopped;
    }
    return ExitStatus::kStopped;
}

int fail(int status, const std::string& message) {
    std::cerr << "vandro-sim: " << message << "\n";
    return status;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

frontend::RunReport report(const sim::RunEnd& end, const sim::RunStats& stats, double realSeconds) {
    frontend::RunReport r;
    if (end.outcome == sim::Outcome::Returned)
        r.result = end.result;
    r.exitReason = sim::outcomeName(end.outcome);
    r.virtualMicroseconds = stats.virtualMicros;
    r.instructions = stats.instructions;
    r.framesFlushed = stats.framesFlushed;
    r.audioBuffersPlayed = stats.audioBuffersPlayed;
    r.audioUnderruns = stats.audioUnderruns;
    r.heapBlocksHeld = stats.heapBlocksHeld;
    r.heapBytesHeld = stats.heapBytesHeld;
    r.tasksAlive = stats.tasksAlive;
    r.realSeconds = realSeconds;
    r.instructionsByPriority = stats.instructionsByPriority;
    r.instructionsByPriority = stats.instructionsByPriority;
    return r;
}

// Ctrl+C ends the run at the next tick, so captures and the report are
// still written; a second one ends the process at once.
void interrupted(int) {
    cli::HostSession::requestStop();
    std::signal(SIGINT, SIG_DFL);
}

int run(const cli::Options& options, sim::ExecutionCore& core) {
    std::vector<uint8_t> image;
    if (!readFile(options.module, image))
        return fail(ExitStatus::kNoModule, "cannot read the module '" + options.module + "'");
    const std::filesystem::path path = std::filesystem::absolute(options.module);

    std::optional<frontend::InputScript> script;
    try {
        if (!options.inputScript.empty())
            script = frontend::InputScript::load(options.inputScript);
    } catch (const frontend::Error& e) {
        return fail(ExitStatus::kUsage, e.what());
    }
    std::unique_ptr<cli::HostSession> session;
    try {
        session = std::make_unique<cli::HostSession>(options, std::move(script), std::cerr);
    } catch (const frontend::Error& e) {
        return fail(ExitStatus::kHostFailure, e.what());
    }

    sim::Machine machine(options.settings, *session, std::cerr, path.parent_path(), core);
    try {
        machine.load(image, path.filename().string());
    } catch (const sim::LoadError& e) {
        return fail(ExitStatus::kBadImage, e.what());
    }

    std::signal(SIGINT, interrupted);
    const auto start = std::chrono::steady_clock::now();
    const sim::RunEnd end = machine.run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const sim::RunStats stats = machine.stats();
    session->finish(stats.virtualMicros);

    int status = statusOf(end);
    if (session->failure())
        status = fail(ExitStatus::kHostFailure, *session->failure());
    else if (end.outcome != sim::Outcome::Returned)
        fail(status, end.message);
    if (!options.reportPath.empty()) {
        try {
            frontend::writeReport(options.reportPath, report(end, stats, seconds));
        } catch (const frontend::Error& e) {
            return fail(ExitStatus::kHostFailure, e.what());
        }
    }
    return status;
}

// --log FILE: standard error goes to FILE while this lives.
class ErrorsToFile {
  public:
    explicit ErrorsToFile(const std::string& path) : path_(path) {
        if (path.empty())
            return;
        file_.open(path, std::ios::binary | std::ios::trunc);
        if (file_)
            previous_ = std::cerr.rdbuf(file_.rdbuf());
    }
    ~ErrorsToFile() {
        if (previous_)
            std::cerr.rdbuf(previous_);
    }
    ErrorsToFile(const ErrorsToFile&) = delete;
    ErrorsToFile& operator=(const ErrorsToFile&) = delete;
    bool failed() const { return previous_ == nullptr && !path_.empty(); }

  private:
    std::string path_;
    std::ofstream file_;
    std::streambuf* previous_ = nullptr;
};

int runWithLog(const cli::Options& options, sim::ExecutionCore& core) {
    ErrorsToFile errors(options.logPath);
    if (errors.failed())
        return fail(ExitStatus::kHostFailure, "cannot write the log '" + options.logPath + "'");
    return run(options, core);
}

// --batch: the scenarios one after the other on one core, which is replaced
// only when a scenario asks for other memory access or fault checks.
int runBatch(std::vector<std::string> args, const std::string& batchFile) {
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--batch")
            it = args.erase(it, it + std::min<std::ptrdiff_t>(2, args.end() - it));
        else if (it->rfind("--batch=", 0) == 0)
            it = args.erase(it);
        else
            ++it;
    }
    std::optional<cli::BatchFile> batch;
    try {
        batch.emplace(batchFile);
    } catch (const cli::UsageError& e) {
        return fail(ExitStatus::kUsage, e.what());
    }
    std::unique_ptr<sim::ExecutionCore> core;
    int first = 0;
    for (;;) {
        int status;
        try {
            const std::optional<cli::BatchScenario> scenario = batch->next();
            if (!scenario)
                break;
            std::vector<std::string> scenarioArgs = args;
            scenarioArgs.insert(scenarioArgs.end(), scenario->args.begin(), scenario->args.end());
            const cli::Options options = cli::parseOptions(scenarioArgs);
            if (!options.batchFile.empty() || options.help || options.version)
                throw cli::UsageError("--batch, --help and --version do not go in a batch file");
            if (options.module.empty())
                throw cli::UsageError("no module given");
            const sim::Settings& s = options.settings;
            if (!core || core->directMemory() != s.directMemory ||
                core->preciseFaults() != s.preciseFaults)
                core = std::make_unique<sim::ExecutionCore>(s.directMemory, s.preciseFaults);
            status = runWithLog(options, *core);
        } catch (const cli::UsageError& e) {
            status = fail(ExitStatus::kUsage, batchFile + ":" +
                                                  std::to_string(batch->lineNumber()) + ": " +
                                                  e.what());
        }
        // Flushed at once: a program feeding the scenarios waits for it.
        std::cout << "vandro-sim: " << batchFile << ":" << batch->lineNumber() << ": exit status "
                  << status << std::endl;
        if (first == 0)
            first = status;
        if (status == ExitStatus::kStopped)
            break;
    }
    return first;
}

} // namespace

int main(int argc, char** argv) {
    cli::Options options;
    try {
        options = cli::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const cli::UsageError& e) {
        return fail(ExitStatus::kUsage, e.what());
    }
    if (options.help) {
        std::cout << cli::helpText();
        return 0;
    }
    if (options.version) {
        std::cout << "vandro-sim 1.0\n";
        return 0;
    }
    if (!options.batchFile.empty())
        return runBatch(std::vector<std::string>(argv + 1, argv + argc), options.batchFile);
    sim::ExecutionCore core(options.settings.directMemory, options.settings.preciseFaults);
    return runWithLog(options, core);
}
