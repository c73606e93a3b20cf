/*
 * Command-line entry of the simulator: it parses the options and then runs one module, a batch of
 * scenarios, or the explorer. A single run reads the module, the input script and the expected
 * pictures, and tries every output file. It then builds a HostSession for the outside world, loads
 * the image into a Machine, attaches a debug session and runs to an end. The end, the statistics
 * and any host failure then give the exit status, the report and the messages. Batch and explorer
 * call the same run once per scenario, on a shared ExecutionCore. SIGINT and SIGTERM are caught
 * from the first line of main.
 */
#include "batch_file.h"
#include "exit_status.h"
#include "first_message.h"
#include "explorer.h"
#include "host_session.h"
#include "junit_report.h"
#include "options.h"

#include "vandro/debug/session.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/file_bytes.h"
#include "vandro/frontend/picture_compare.h"
#include "vandro/frontend/printable.h"
#include "vandro/frontend/report.h"
#include "vandro/frontend/screenshot_schedule.h"
#include "vandro/frontend/time_text.h"
#include "vandro/sim/machine.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <signal.h>
#include <sstream>
#include <variant>

namespace {

using namespace vandro;
using cli::ExitStatus;

int statusOf(const sim::RunEnd& end) {
    switch (end.outcome) {
    case sim::Outcome::Returned:
        // Only the result's low byte is kept, since a process exit status carries 8 bits. For
        // example, 258 gives 2 and -1 gives 255.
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
    case sim::Outcome::Hang:
        return ExitStatus::kHang;
    case sim::Outcome::Stopped:
    // Running, an end that never finished, counts as stopped, the same as Stopped.
    case sim::Outcome::Running:
        return ExitStatus::kStopped;
    }
    // Reached only when outcome holds a value outside the enumerators. It keeps every path
    // returning an int.
    return ExitStatus::kStopped;
}

// Messages may quote what the user gave: a binary file named by mistake is
// shown escaped, never sent raw to the terminal.
int fail(int status, const std::string& message) {
    // Returns the status it was given, so callers can write "return fail(...)" or assign its
    // value.
    std::cerr << "vandro-sim: " << frontend::printable(message) << "\n";
    return status;
}

// Every output the run will write, tried before it starts: a recorded
// session must not be lost to a typo in --report. Throws frontend::Error.
void checkOutputs(const cli::Options& o) {
    using frontend::checkWritable;
    // An empty path means that output is off, so only the outputs asked for are tried.
    if (!o.recordPath.empty())
        checkWritable(o.recordPath, "the recording");
    if (!o.reportPath.empty())
        checkWritable(o.reportPath, "the report");
    if (!o.debug.coveragePath.empty())
        checkWritable(o.debug.coveragePath, "the coverage");
    if (!o.wavPath.empty())
        checkWritable(o.wavPath, "the sound file");
    if (!o.frameLog.empty())
        checkWritable(o.frameLog, "the frame log");
    for (const std::string& request : o.screenshots) {
        // A fresh one-request schedule parses each request the way the run will. The path tried is
        // therefore the one the screenshot will be written to.
        frontend::ScreenshotSchedule one;
        one.add(request);
        checkWritable(one.pending().front().path, "screenshot");
    }
    for (const std::string& request : o.expectedScreenshots) {
        frontend::ScreenshotSchedule one;
        // For a comparison, the file written is the difference picture beside the expected one
        // (x.png gives x.diff.png). The expected picture itself is only read.
        one.add(request, frontend::ShotUse::Compare);
        checkWritable(cli::besideExpected(one.pending().front().path, "diff"),
                      "the difference picture");
    }
}

// The pictures of --expect-screenshot. Throws frontend::Error.
cli::HostSession::ExpectedPictures expectedPictures(const cli::Options& o) {
    cli::HostSession::ExpectedPictures pictures;
    for (const std::string& request : o.expectedScreenshots) {
        frontend::ScreenshotSchedule one;
        one.add(request, frontend::ShotUse::Compare);
        const std::string path = one.pending().front().path;
        // Several requests may name the same expected picture at different times. It is read only
        // once, keyed by its path.
        if (pictures.count(path) == 0)
            pictures.emplace(path, frontend::readPng(path));
    }
    return pictures;
}

// A module must end every task it started before AppMain returns: the
// firmware frees what the module held, and a task left running would go on
// in memory that is no longer its own.
std::string tasksLeftError(const sim::RunEnd& end, const sim::RunStats& stats) {
    // Only a module that returned is checked; for any other ending the text is empty. For example,
    // live priorities {3, 5} give "tasks still alive after AppMain returned: priority 3, priority
    // 5".
    if (end.outcome != sim::Outcome::Returned || stats.livePriorities.empty())
        return {};
    std::string text = "tasks still alive after AppMain returned:";
    for (size_t i = 0; i < stats.livePriorities.size(); ++i)
        text += (i == 0 ? " priority " : ", priority ") + std::to_string(stats.livePriorities[i]);
    return text;
}

frontend::RunReport report(const sim::RunEnd& end, const sim::RunStats& stats, double realSeconds) {
    frontend::RunReport r;
    // The result is set only when the module returned, so other endings leave the RunReport
    // default.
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
    // The error field carries the tasks-left text, which is empty when no task is left.
    r.error = tasksLeftError(end, stats);
    r.heapAllocations = stats.heapAllocations;
    r.heapPeakBytes = stats.heapPeakBytes;
    r.realSeconds = realSeconds;
    r.instructionsByPriority = stats.instructionsByPriority;
    r.hostCycles = stats.hostCycles;
    r.hostCyclesTranslated = stats.hostCyclesTranslated;
    return r;
}

// SIGINT (Ctrl+C) and SIGTERM (as `timeout` sends it) end the run at the
// next tick, at any moment from start-up on, so captures, recording and
// report are still finished; a second one ends the process at once.
void stopOnSignal(int signal) {
    // requestStop only stores the signal number in a sig_atomic_t, which is all a handler may
    // safely do here.
    cli::HostSession::requestStop(signal);
    // With the default handlers back, a second SIGINT or SIGTERM ends the process at once instead
    // of waiting for a tick.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

void catchStopSignals() {
    // sa_flags stays 0, so SA_RESTART is off and a blocking system call interrupted by the signal
    // returns EINTR instead of resuming. The empty mask blocks no other signal while the handler
    // runs.
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::string signalName(int signal) {
    // Only the two signals caught here get names; anything else is shown by its number.
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : std::to_string(signal);
}

int run(const cli::Options& options, sim::ExecutionCore& core, cli::RunSummary* runSummary) {
    std::vector<uint8_t> image;
    try {
        // The module is read whole before anything else is set up, so an unreadable file gives
        // kNoModule.
        const std::string bytes = frontend::readFileBytes(options.module, "the module");
        image.assign(bytes.begin(), bytes.end());
    } catch (const frontend::Error& e) {
        return fail(ExitStatus::kNoModule, e.what());
    }
    // The absolute path gives the machine the module's directory and its file name, and gives the
    // debug session the full path.
    const std::filesystem::path path = std::filesystem::absolute(options.module);

    std::optional<frontend::InputScript> script;
    cli::HostSession::ExpectedPictures expected;
    try {
        // A bad input script or expected picture is a usage error, not a host failure, because the
        // user named a file that is wrong.
        if (!options.inputScript.empty())
            script = frontend::InputScript::load(options.inputScript);
        expected = expectedPictures(options);
    } catch (const frontend::Error& e) {
        return fail(ExitStatus::kUsage, e.what());
    }
    std::unique_ptr<cli::HostSession> session;
    try {
        // Outputs are tried before the session opens any of them. A failure here, or in the
        // session's own constructor, is a host failure.
        checkOutputs(options);
        session = std::make_unique<cli::HostSession>(options, std::move(script),
                                                     std::move(expected), std::cerr);
    } catch (const frontend::Error& e) {
        return fail(ExitStatus::kHostFailure, e.what());
    }

    // The session is the machine's HostIo. Declared before the machine, it is destroyed after it.
    sim::Machine machine(options.settings, *session, std::cerr, path.parent_path(), core);
    try {
        machine.load(image, path.filename().string());
    } catch (const sim::LoadError& e) {
        return fail(ExitStatus::kBadImage, e.what());
    }

    // Symbols, explanations of the end, leak records, and what the debug
    // options ask for (trace, profile, watchdog, gdb).
    for (const std::string& name : options.debug.traceOnly) {
        // The names can only be checked after load, against the services the loaded module
        // imports. An unknown name ends things with a usage error before the run starts.
        const auto& known = machine.services().names();
        if (std::find(known.begin(), known.end(), name) == known.end())
            return fail(ExitStatus::kUsage, "--trace-filter: '" + name +
                                                "' is not a firmware service the module imports "
                                                "(the trace's lines show their names)");
    }
    std::unique_ptr<debug::Session> debugSession;
    try {
        // The lambda tells the debug session whether a stop signal came, using HostSession's flag.
        debugSession = std::make_unique<debug::Session>(
            options.debug, machine, path.string(), std::cerr,
            [] { return cli::HostSession::stopSignal() != 0; });
    } catch (const std::runtime_error& e) {
        return fail(ExitStatus::kHostFailure, e.what());
    }
    machine.setDebugHook(debugSession.get());
    // Wall time covers machine.run() only, not loading or setup.
    const auto start = std::chrono::steady_clock::now();
    const sim::RunEnd end = machine.run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const sim::RunStats stats = machine.stats();
    // finish runs before the status is worked out. This way the due screenshots, the recording and
    // the files are done, and any failure they hit shows in failure() for the checks below.
    session->finish(stats.virtualMicros);

    int status = statusOf(end);
    // An option can replace the status of a module that returned. The true result is still printed
    // so it is not lost.
    if (end.outcome == sim::Outcome::Returned && options.resultStatus) {
        status = *options.resultStatus;
        std::cerr << "vandro-sim: the module returned " << end.result << "\n";
    }
    debug::ReportFields debugFields;
    std::string explained;
    try {
        // A debug output that cannot be finished makes the status a host failure, but the report
        // below is still written.
        explained = debugSession->finish(end, debugFields);
    } catch (const std::runtime_error& e) {
        status = fail(ExitStatus::kHostFailure, e.what());
    }
    const int stopSignal = cli::HostSession::stopSignal();
    frontend::RunReport summary = report(end, stats, seconds);
    summary.debugFields.assign(debugFields.begin(), debugFields.end());
    if (end.outcome == sim::Outcome::Stopped && stopSignal != 0)
        summary.exitReason = "stopped by signal";
    // The message's first line says what happened; the registers after it
    // (a fault's) come last, after the explanation in words.
    const size_t lineEnd = end.message.find('\n');
    const std::string headline = debugSession->headline(end.message.substr(0, lineEnd));
    const std::string registers =
        lineEnd == std::string::npos ? std::string() : end.message.substr(lineEnd + 1);
    // A host failure comes first, then a stop by signal, then any other ending that is not a
    // return. A module that returned only gets the tasks-left error. Of these, only the host
    // failure changes the status.
    if (session->failure()) {
        status = fail(ExitStatus::kHostFailure, *session->failure());
    } else if (end.outcome == sim::Outcome::Stopped && stopSignal != 0) {
        fail(status, "stopped by " + signalName(stopSignal) + " at " +
                         sim::secondsText(stats.virtualMicros));
    } else if (end.outcome != sim::Outcome::Returned) {
        fail(status, headline);
    } else if (const std::string error = tasksLeftError(end, stats); !error.empty()) {
        // Tasks left alive print an error but leave the status as the module returned it. The
        // report carries the same text.
        std::cerr << "vandro-sim: error: " << error << "\n";
    }
    std::cerr << explained << registers;
    // The window report is shown only for endings other than a return, a stop or the time limit.
    if (end.outcome != sim::Outcome::Returned && end.outcome != sim::Outcome::Stopped &&
        end.outcome != sim::Outcome::TimeLimit)
        session->showReport("vandro-sim: " + std::string(sim::outcomeName(end.outcome)),
                            headline + "\n\n" + explained +
                                (registers.empty() ? "" : "\nregisters:\n" + registers));
    // Picture mismatches change the status only when the run reached its planned end. A fault or
    // stop keeps its own status, and a host failure keeps kHostFailure.
    const bool ranAsAsked =
        end.outcome == sim::Outcome::Returned || end.outcome == sim::Outcome::TimeLimit;
    if (session->mismatches() != 0 && ranAsAsked && !session->failure())
        status = ExitStatus::kPictureDiffers;
    // A report that cannot be written replaces any status with kHostFailure.
    if (!options.reportPath.empty()) {
        try {
            frontend::writeReport(options.reportPath, summary);
        } catch (const frontend::Error& e) {
            return fail(ExitStatus::kHostFailure, e.what());
        }
    }
    if (runSummary) {
        runSummary->outcome = end.outcome;
        runSummary->result = end.result;
        runSummary->message = end.message;
        runSummary->virtualMicros = stats.virtualMicros;
        runSummary->underruns = stats.audioUnderruns;
        runSummary->heapBlocksHeld = stats.heapBlocksHeld;
        // Tasks are counted only when tasksLeftError counts them as an error, which means after a
        // return.
        runSummary->tasksLeft = tasksLeftError(end, stats).empty() ? 0 : stats.tasksAlive;
        // The leak count is taken from the debug fields only when its value is an int64_t.
        for (const auto& [key, value] : debugFields)
            if (key == "leaked_blocks" && std::holds_alternative<int64_t>(value))
                runSummary->leakedBlocks = std::get<int64_t>(value);
    }
    return status;
}

// --log FILE: standard error goes to FILE while this lives.
class ErrorsToFile {
  public:
    // With no path, or with a file that cannot be opened, cerr is left alone and previous_ stays
    // null. failed() reads that as an error only when a path was given.
    explicit ErrorsToFile(const std::string& path) : path_(path) {
        if (path.empty())
            return;
        file_.open(path, std::ios::binary | std::ios::trunc);
        if (file_)
            previous_ = std::cerr.rdbuf(file_.rdbuf());
    }
    // cerr gets its own buffer back in the body. Members are destroyed after the body, so file_'s
    // buffer is still alive while cerr points at it.
    ~ErrorsToFile() {
        if (previous_)
            std::cerr.rdbuf(previous_);
    }
    // A copy would restore cerr a second time, so copying is deleted.
    ErrorsToFile(const ErrorsToFile&) = delete;
    ErrorsToFile& operator=(const ErrorsToFile&) = delete;
    bool failed() const { return previous_ == nullptr && !path_.empty(); }

  private:
    std::string path_;
    std::ofstream file_;
    std::streambuf* previous_ = nullptr;
};

int runWithLog(const cli::Options& options, sim::ExecutionCore& core,
               cli::RunSummary* summary = nullptr) {
    ErrorsToFile errors(options.logPath);
    if (errors.failed())
        return fail(ExitStatus::kHostFailure, "cannot write the log '" + options.logPath + "'");
    return run(options, core, summary);
}

// --explore: the runs share one core, as a batch's do; what each writes on
// standard error is kept out of the explorer's list, which says what matters.
int runExplorer(const std::vector<std::string>& args, const std::string& program) {
    cli::Explorer explorer(args, program);
    std::unique_ptr<sim::ExecutionCore> core;
    auto runOne = [&core](const cli::Options& options) {
        const sim::Settings& s = options.settings;
        // The core is made from the first run's settings and kept for every later run.
        if (!core)
            core = std::make_unique<sim::ExecutionCore>(s.directMemory, s.preciseFaults);
        cli::RunSummary summary;
        std::ostringstream quiet;
        // cerr points at a string stream for the run and is restored afterwards. If the run left
        // no message of its own, what it printed becomes the summary's message.
        std::streambuf* previous = std::cerr.rdbuf(quiet.rdbuf());
        summary.status = runWithLog(options, *core, &summary);
        std::cerr.rdbuf(previous);
        if (summary.message.empty())
            summary.message = quiet.str();
        return summary;
    };
    try {
        return explorer.run(runOne, std::cout);
    } catch (const cli::UsageError& e) {
        return fail(ExitStatus::kUsage, e.what());
    }
}

// --batch: the scenarios one after the other on one core, which is replaced
// only when a scenario asks for other memory access or fault checks.
int runBatch(std::vector<std::string> args, const cli::Options& batchOptions) {
    const std::string& batchFile = batchOptions.batchFile;
    // The batch's own options are dropped from the arguments every scenario inherits. A flag and
    // its value are removed in the spaced form, and the single element in the "=" form. The min
    // keeps erase inside the vector when the flag is the last argument.
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--batch" || *it == "--junit" || *it == "--shard")
            it = args.erase(it, it + std::min<std::ptrdiff_t>(2, args.end() - it));
        else if (it->rfind("--batch=", 0) == 0 || it->rfind("--junit=", 0) == 0 ||
                 it->rfind("--shard=", 0) == 0)
            it = args.erase(it);
        else
            ++it;
    }
    std::optional<cli::BatchFile> batch;
    try {
        // Shard{} is used when no shard is given. A bad batch file is a usage error, and an
        // unwritable JUnit path is a host failure, both found before any scenario runs.
        batch.emplace(batchFile, batchOptions.shard.value_or(cli::Shard{}));
        if (!batchOptions.junitPath.empty())
            frontend::checkWritable(batchOptions.junitPath, "the JUnit report");
    } catch (const cli::UsageError& e) {
        return fail(ExitStatus::kUsage, e.what());
    } catch (const frontend::Error& e) {
        return fail(ExitStatus::kHostFailure, e.what());
    }
    // The suite is named after the batch file without its directory, so "tests/smoke.txt" gives
    // "smoke.txt".
    cli::JUnitReport junit(std::filesystem::path(batchFile).filename().string());
    std::unique_ptr<sim::ExecutionCore> core;
    // The batch's exit status is the first nonzero scenario status. For example, 0, 3, 7 give 3,
    // and all passing give 0.
    int first = 0;
    for (;;) {
        int status;
        std::string logPath;
        std::string ending;
        auto start = std::chrono::steady_clock::now();
        cli::FirstMessage message;
        try {
            // next() returns nothing when the scenarios are done, which ends the loop. A bad line
            // throws UsageError, which is caught below.
            const std::optional<cli::BatchScenario> scenario = batch->next();
            if (!scenario)
                break;
            start = std::chrono::steady_clock::now(); // not the wait for a piped line
            // Each scenario's own arguments are appended after the command line's.
            std::vector<std::string> scenarioArgs = args;
            scenarioArgs.insert(scenarioArgs.end(), scenario->args.begin(), scenario->args.end());
            const cli::Options options = cli::parseOptions(scenarioArgs);
            if (!options.batchFile.empty() || options.help || options.version)
                throw cli::UsageError("--batch, --help and --version do not go in a batch file");
            if (options.module.empty())
                throw cli::UsageError("no module given");
            const sim::Settings& s = options.settings;
            // The core is replaced only when a scenario changes directMemory or preciseFaults;
            // otherwise the previous scenario's core runs it.
            if (!core || core->directMemory() != s.directMemory ||
                core->preciseFaults() != s.preciseFaults)
                core = std::make_unique<sim::ExecutionCore>(s.directMemory, s.preciseFaults);
            logPath = options.logPath;
            cli::RunSummary summary;
            status = runWithLog(options, *core, &summary);
            ending = cli::describeEnding(status, summary.outcome, summary.result);
        } catch (const cli::UsageError& e) {
            // A usage error in one scenario is told with its place, as in "batch.txt:12: no module
            // given", and the batch goes on to the next.
            status = fail(ExitStatus::kUsage, batchFile + ":" +
                                                  std::to_string(batch->lineNumber()) + ": " +
                                                  e.what());
        }
        // Flushed at once: a program feeding the scenarios waits for it.
        std::cout << "vandro-sim: " << batchFile << ":" << batch->lineNumber() << ": exit status "
                  << status << std::endl;
        // When message has no line, the first line of the scenario's log file is used instead.
        const std::string reason = message.line().empty() && !logPath.empty()
                                       ? cli::FirstMessage::firstInFile(logPath)
                                       : message.line();
        junit.add({batch->scenarioName(),
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                   status, reason, ending});
        if (first == 0)
            first = status;
        // A stopped scenario ends the batch. The JUnit report is still written for the scenarios
        // done so far.
        if (status == ExitStatus::kStopped)
            break;
    }
    if (!batchOptions.junitPath.empty()) {
        try {
            junit.write(batchOptions.junitPath);
        } catch (const frontend::Error& e) {
            return fail(ExitStatus::kHostFailure, e.what());
        }
    }
    return first;
}

} // namespace

int main(int argc, char** argv) {
    // Signals are caught before parsing, so a stop at any moment from start-up goes through
    // requestStop.
    catchStopSignals();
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
    // Explorer and batch take the raw arguments rather than the parsed options, because they parse
    // them again for each run.
    if (options.explore != 0)
        return runExplorer(std::vector<std::string>(argv + 1, argv + argc), argv[0]);
    if (!options.batchFile.empty())
        return runBatch(std::vector<std::string>(argv + 1, argv + argc), options);
    // A single run makes its own core from the parsed settings.
    sim::ExecutionCore core(options.settings.directMemory, options.settings.preciseFaults);
    return runWithLog(options, core);
}
