/*
 * Runs one scenario under schedule seed 0, then under seeds 1 to K, and reports each seed whose
 * run problems() finds wrong next to seed 0's, with a shell command that repeats it. The
 * constructor strips --explore and --schedule-seed from the arguments. run() parses the rest,
 * forces headless runs with realtime off, and passes each run's Options to the caller's runOne.
 * Seed 0's summary is the baseline for every later comparison, and when the scenario sets no
 * --until it also fixes their time limit. run() returns 0, kScheduleFails when any run went wrong,
 * or kStopped when a run was stopped.
 */
#include "explorer.h"

#include "exit_status.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <string_view>

namespace vandro::cli {

namespace {

// Virtual times here are in microseconds; e.g. seconds(1'234'567) gives "1.235 s".
constexpr uint64_t kSecond = 1'000'000;
// How long today's run may take when the scenario sets no --until.
constexpr uint64_t kTodayLimit = 600 * kSecond;

// Words made only of letters, digits and the listed punctuation pass bare. Any other word, the
// empty one included, goes in single quotes with each ' written as '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("_./:=,+-@%").find(c) != std::string_view::npos;
    });
    if (plain)
        return word;
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// What is wrong with a run whatever the schedule.
std::vector<std::string> faults(const RunSummary& run) {
    std::vector<std::string> found;
    // Only these outcomes are faults under any schedule; a return, the time limit or a stop is
    // judged by comparing with seed 0 in problems().
    switch (run.outcome) {
    case sim::Outcome::GuestFault:
    case sim::Outcome::Aborted:
    case sim::Outcome::Deadlock:
    case sim::Outcome::UnknownService:
        found.push_back(std::string(sim::outcomeName(run.outcome)) + ": " +
                        firstLine(run.message));
        break;
    default:
        break;
    }
    return found;
}

std::string seconds(uint64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(micros) / kSecond);
    return text;
}

} // namespace

// Both --explore K and --explore=K set the seed count, and the later one wins. --schedule-seed is
// dropped with its value, whether written as two words or one, so commandFor can append its own.
Explorer::Explorer(std::vector<std::string> args, std::string program)
    : program_(std::move(program)) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--explore") {
            if (i + 1 < args.size())
                seeds_ = static_cast<unsigned>(std::stoul(args[++i]));
            continue;
        }
        if (args[i].rfind("--explore=", 0) == 0) {
            seeds_ = static_cast<unsigned>(std::stoul(args[i].substr(10)));
            continue;
        }
        // The explorer picks the seed of every run itself.
        if (args[i] == "--schedule-seed") {
            ++i;
            continue;
        }
        if (args[i].rfind("--schedule-seed=", 0) == 0)
            continue;
        args_.push_back(args[i]);
    }
}

// --headless is added only when the user's command lacked it, because every explored run is
// headless; the seed comes last.
std::string Explorer::commandFor(uint64_t seed) const {
    std::string line = quoted(program_);
    if (addHeadless_)
        line += " --headless";
    for (const std::string& arg : args_)
        line += " " + quoted(arg);
    return line + " --schedule-seed " + std::to_string(seed);
}

std::vector<std::string> Explorer::problems(const RunSummary& run, const RunSummary& today) {
    std::vector<std::string> found = faults(run);
    // A time-out counts as a hang only when seed 0 ended by itself; when seed 0 also reached its
    // limit, the two agree.
    const bool todayEnded = today.outcome != sim::Outcome::TimeLimit;
    if (run.outcome == sim::Outcome::TimeLimit && todayEnded)
        found.push_back("hangs: " + firstLine(run.message));
    // Statuses are compared only when no fault was found, so a faulting run is not reported a
    // second time as a change of status.
    if (found.empty() && run.status != today.status) {
        if (run.outcome == sim::Outcome::Returned && today.outcome == sim::Outcome::Returned)
            found.push_back("returns " + std::to_string(run.result) + " where seed 0 returns " +
                            std::to_string(today.result));
        else
            found.push_back("ends with status " + std::to_string(run.status) + " (" +
                            sim::outcomeName(run.outcome) + ") where seed 0 ends with " +
                            std::to_string(today.status));
    }
    // These counts report only increases over seed 0; a run with fewer underruns or leaks passes.
    if (run.underruns > today.underruns)
        found.push_back(std::to_string(run.underruns) + " sound underruns where seed 0 has " +
                        std::to_string(today.underruns));
    if (run.leakedBlocks > today.leakedBlocks)
        found.push_back("leaks " + std::to_string(run.leakedBlocks) +
                        " blocks where seed 0 leaks " + std::to_string(today.leakedBlocks));
    if (run.heapBlocksHeld > today.heapBlocksHeld)
        found.push_back("holds " + std::to_string(run.heapBlocksHeld) +
                        " firmware heap blocks at its end where seed 0 holds " +
                        std::to_string(today.heapBlocksHeld));
    if (run.tasksLeft > today.tasksLeft)
        found.push_back("leaves " + std::to_string(run.tasksLeft) +
                        " tasks alive after AppMain returned");
    return found;
}

int Explorer::run(const RunOne& runOne, std::ostream& out) {
    Options base = parseOptions(args_);
    if (base.module.empty())
        throw UsageError("--explore wants a module");
    if (!base.batchFile.empty())
        throw UsageError("--explore and --batch do not go together");
    if (base.debug.gdbPort)
        throw UsageError("--explore runs without --gdb");
    addHeadless_ = !base.headless;
    base.headless = true;
    base.realtime = false;
    // When the scenario has its own --until, every run keeps that limit, seed 0 included.
    const bool ownLimit = base.settings.untilMicros.has_value();

    const std::clock_t cpuStart = std::clock();
    Options todayOptions = base;
    todayOptions.settings.scheduleSeed = 0;
    if (!ownLimit)
        todayOptions.settings.untilMicros = kTodayLimit;
    const RunSummary today = runOne(todayOptions);
    if (today.status == ExitStatus::kStopped)
        return ExitStatus::kStopped;
    out << "vandro-sim: seed 0 (today's schedule): status " << today.status << " ("
        << sim::outcomeName(today.outcome) << ") at " << seconds(today.virtualMicros) << ", "
        << today.underruns << " underruns" << std::endl;
    unsigned wrong = 0;
    auto report = [&](uint64_t seed, const std::vector<std::string>& found) {
        ++wrong;
        out << "seed " << seed << ":";
        for (size_t i = 0; i < found.size(); ++i)
            out << (i == 0 ? " " : "; ") << found[i];
        out << "\n  " << commandFor(seed) << std::endl;
    };
    // Seed 0 has nothing to compare with, so only its faults, leaks and leftover tasks are
    // reported; they count in wrong like any other seed's.
    std::vector<std::string> todayFaults = faults(today);
    if (today.leakedBlocks > 0)
        todayFaults.push_back("leaks " + std::to_string(today.leakedBlocks) + " blocks");
    if (today.tasksLeft > 0)
        todayFaults.push_back("leaves " + std::to_string(today.tasksLeft) +
                              " tasks alive after AppMain returned");
    if (!todayFaults.empty())
        report(0, todayFaults);

    const std::clock_t seedsStart = std::clock();
    unsigned ran = 0;
    // With a count of 0 only seed 0 runs, and ran stays 0.
    for (uint64_t seed = 1; seed <= seeds_; ++seed) {
        Options options = base;
        options.settings.scheduleSeed = seed;
        if (!ownLimit)
            options.settings.untilMicros =
                std::max(2 * today.virtualMicros, today.virtualMicros + 10 * kSecond);
        const RunSummary run = runOne(options);
        if (run.outcome == sim::Outcome::Stopped) {
            out << "vandro-sim: stopped at seed " << seed << std::endl;
            return ExitStatus::kStopped;
        }
        ++ran;
        const std::vector<std::string> found = problems(run, today);
        if (!found.empty())
            report(seed, found);
    }
    // The CPU total includes seed 0. The per-seed average covers only the seeds after it, and is 0
    // when none ran.
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double perSeed = ran ? double(std::clock() - seedsStart) / CLOCKS_PER_SEC / ran : 0;
    char figures[160];
    std::snprintf(figures, sizeof figures, "%.2f s of CPU, %.1f ms a seed", cpu, perSeed * 1000);
    out << "vandro-sim: explored " << ran << " schedules besides today's in " << figures << ": "
        << wrong << (wrong == 1 ? " run went" : " runs went") << " wrong" << std::endl;
    return wrong == 0 ? 0 : ExitStatus::kScheduleFails;
}

} // namespace vandro::cli
