#include "exit_status.h"
#include "host_session.h"
#include "options.h"

#include "vandro/debug/session.h"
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

int run(const cli::Options& options) {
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

    sim::Machine machine(options.settings, *session, std::cerr, path.parent_path());
    try {
        machine.load(image, path.filename().string());
    } catch (const sim::LoadError& e) {
        return fail(ExitStatus::kBadImage, e.what());
    }

    // Symbols, explanations of the end, leak records, and what the debug
    // options ask for (trace, profile, watchdog, gdb).
    std::unique_ptr<debug::Session> debugSession;
    try {
        debugSession = std::make_unique<debug::Session>(options.debug, machine, path.string(),
                                                        std::cerr);
    } catch (const std::runtime_error& e) {
        return fail(ExitStatus::kHostFailure, e.what());
    }
    machine.setDebugHook(debugSession.get());

    std::signal(SIGINT, interrupted);
    const auto start = std::chrono::steady_clock::now();
    const sim::RunEnd end = machine.run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const sim::RunStats stats = machine.stats();
    session->finish(stats.virtualMicros);

    int status = statusOf(end);
    debug::ReportFields debugFields;
    std::string explained;
    try {
        explained = debugSession->finish(end, debugFields);
    } catch (const std::runtime_error& e) {
        status = fail(ExitStatus::kHostFailure, e.what());
    }
    if (session->failure())
        status = fail(ExitStatus::kHostFailure, *session->failure());
    else if (end.outcome != sim::Outcome::Returned)
        fail(status, end.message);
    std::cerr << explained;
    if (end.outcome != sim::Outcome::Returned && end.outcome != sim::Outcome::Stopped)
        session->showReport("vandro-sim: " + std::string(sim::outcomeName(end.outcome)),
                            end.message + "\n\n" + explained);
    if (!options.reportPath.empty()) {
        try {
            frontend::RunReport r = report(end, stats, seconds);
            r.debugFields.assign(debugFields.begin(), debugFields.end());
            frontend::writeReport(options.reportPath, r);
        } catch (const frontend::Error& e) {
            return fail(ExitStatus::kHostFailure, e.what());
        }
    }
    return status;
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
    return run(options);
}
