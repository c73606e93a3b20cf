/*
 * Runs the simulator headless on one module with a JSON report in the work directory, then fills a
 * RunFigures from the process outcome, that report and the captured standard error. Simulator::run
 * deletes the module's old report before starting, so a run that writes none is recorded as a
 * problem and not read stale. A problem is also set when the simulator cannot start, the report
 * cannot be parsed, or the exit status or reported result is nonzero. ProgramShelf copies a named
 * program's .app from the programs directory into the work directory under a new name, ready to
 * pass to run.
 */
#include "sim_run.h"

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <sstream>

namespace simbench {

namespace fs = std::filesystem;

namespace {

// Counters missing from the report read as 0. result is changed only when present, and
// virtual_time_us is turned into seconds.
void readReport(const fs::path& path, RunFigures& f) {
    const sim_support::Report report = sim_support::Report::parse(sim_support::readFile(path));
    auto number = [&](const char* key) { return report.number(key).value_or(0.0); };
    if (const auto result = report.number("result"))
        f.result = static_cast<int>(*result);
    f.exitReason = report.text("exit_reason");
    f.instructions = number("instructions");
    f.runSeconds = number("real_time_s");
    f.virtualSeconds = number("virtual_time_us") / 1e6;
    f.frames = number("frames_flushed");
    f.audioBuffers = number("audio_buffers_played");
    f.underruns = number("audio_underruns");
}

} // namespace

std::optional<double> RunFigures::logged(const std::string& word) const {
    // Finds the first "word " in the log and parses the number after it, so "fps 59.9" yields 59.9
    // for "fps". A missing word or non-numeric text gives nothing.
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
    // For example, module game.app reports to game.json in the work directory.
    const fs::path report = workDir_ / (module.stem().string() + ".json");
    fs::remove(report);

    sim_support::Process sim(executable_);
    sim.args({"--headless", "--report", report.string()}).args(options).arg(module.string());
    const sim_support::Outcome outcome = sim.run();

    RunFigures f;
    if (!outcome.started()) {
        f.problem = "cannot start " + executable_.string();
        return f;
    }
    f.processSeconds = outcome.seconds;
    f.cpuSeconds = outcome.cpuSeconds;
    f.status = outcome.status;
    f.log = outcome.err;

    if (!fs::exists(report)) {
        f.problem = "no report, exit status " + std::to_string(f.status);
        return f;
    }
    try {
        readReport(report, f);
    } catch (const std::exception& e) {
        f.problem = e.what();
    }
    // Even a report that was read fails the run when the exit status or the report's result is
    // nonzero.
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
