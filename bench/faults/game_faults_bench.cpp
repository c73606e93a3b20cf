// The game module under faults in vandro-sim, with the figures of how its
// runs end (clean, faulted, hung, leaked, failed):
//   allocations  every firmware allocation of a scripted session failed in turn
//   limits       the firmware heap limited to every size up to the session's peak
//   assets       each asset missing, empty, truncated, or with a bit flipped
//   soak         random input with music for a long while, run twice: the
//                replay must flush the same frames
// Usage: bench_game_faults [allocations|limits|assets|soak]... (default: all)
// Settings from the environment: BENCH_SOAK_SECONDS, the soak's virtual
// length (default 600); BENCH_LIMIT_STEP, the step between heap limits
// (default 2048 bytes); BENCH_BIT_FLIPS, flipped bits tried in each asset
// (default 150); BENCH_GAME_MODULE_DIR, another game module folder (to
// compare builds).
#include "fault_sweep.h"
#include "frame_log.h"

#include <sim_support/figures.h>
#include <sim_support/files.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using sim_support::grouped;
using sim_support::fixed;

using namespace game_e2e;

// Returns the environment variable read as a number when it is set and not empty, else the
// default; text that is not a number reads as 0 through std::atof, so BENCH_LIMIT_STEP=abc ends up
// as a step of 1 after limitSweep's max.
double setting(const char* name, double otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != 0 ? std::atof(text) : otherwise;
}

// CPU time (user + system) of the child processes that have ended: a sweep's
// simulators end with it.
double childrenCpuSeconds() {
    // RUSAGE_CHILDREN counts only children that have ended and been waited for; seconds and
    // microseconds are summed separately, so 1 s 600000 us of user time plus 0 s 500000 us of
    // system time gives 2.1 s.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A game started, paddles moved by both players, the volume stepped, a pause,
// a missed ball (its score is drawn), back to the splash and out.
InputPlan scriptedSession() {
    // sessionSweep rebuilds this same plan for every sweep, so the reference run and every faulted
    // case get identical input.
    return InputPlan()
        .press(0.5, "A")
        .press(1.0, "UP X", 0.4)
        .press(1.6, "DOWN B", 0.4)
        .press(2.2, "L")
        .press(2.5, "R")
        .press(3.0, "START")
        .press(3.4, "START")
        .press(5.0, "SELECT")
        .press(5.5, "SELECT");
}
// Passed as the session length to every sweep; the last scripted press, at 5.5, comes well before
// it.
constexpr double kSessionUntil = 10.0;

// Counts of the endings, and the places where runs faulted.
class Tally {
  public:
    explicit Tally(const SymbolTable& names) : names_(names) {}

    // Every outcome is counted; faulted runs are grouped by fault address with their labels in
    // case order, and other endings that are not clean keep a line each up to 12, with any beyond
    // that still counted but not listed.
    void add(const FaultCase& c, const FaultOutcome& o) {
        ++counts_[o.ending];
        ++runs_;
        if (o.ending == Ending::Faulted)
            places_[o.faultPc].push_back(c.label);
        else if (o.ending != Ending::Clean && others_.size() < 12)
            others_.push_back(c.label + ": " + endingName(o.ending) + " (" + o.summary + ")");
    }

    // With no runs at all, 0 clean equals 0 runs, so an empty sweep counts as all clean.
    bool allClean() const { return count(Ending::Clean) == runs_; }

    // The sweep's simulators, which run scenario after scenario, are timed
    // as a whole.
    void print(double cpuSeconds) const {
        std::cout << "    " << grouped(runs_) << " runs: ";
        // The endings are printed in this fixed order, and Failed, being last, gets no trailing
        // comma.
        for (Ending e : {Ending::Clean, Ending::Faulted, Ending::Hung, Ending::Leaked, Ending::Failed})
            std::cout << grouped(count(e)) << " " << endingName(e)
                      << (e == Ending::Failed ? "" : ", ");
        // The per-run figure divides the sweep's whole CPU time by its runs and shows 0 rather
        // than dividing by zero.
        std::cout << "\n    simulator CPU time (user + system) " << fixed(cpuSeconds, 1) << " s, "
                  << fixed(runs_ ? cpuSeconds / runs_ : 0, 3) << " s a run\n";
        if (!places_.empty()) {
            std::cout << "    guest faults in " << places_.size() << " places:\n";
            // std::map walks the fault addresses in ascending order, not in the order they were
            // first hit.
            for (const auto& [pc, labels] : places_) {
                // Shows the first and last case that faulted at this address, which, with cases
                // added in order, bound the range of labels.
                std::cout << "      " << names_.describe(pc) << ": " << labels.size()
                          << " runs (" << labels.front();
                if (labels.size() > 1)
                    std::cout << " ... " << labels.back();
                std::cout << ")\n";
            }
        }
        for (const std::string& line : others_)
            std::cout << "      " << line << "\n";
    }

  private:
    // Looks up without inserting, so it works in const methods and gives 0 for an ending that
    // never occurred.
    size_t count(Ending e) const {
        auto it = counts_.find(e);
        return it == counts_.end() ? 0 : it->second;
    }

    const SymbolTable& names_;
    std::map<Ending, size_t> counts_;
    // Labels of faulted runs keyed by the guest fault address that classify reported.
    std::map<uint32_t, std::vector<std::string>> places_;
    std::vector<std::string> others_;
    size_t runs_ = 0;
};

class Bench {
  public:
    // names_ is read from module_, so module_ must stay declared before names_ among the fields;
    // members are initialised in declaration order.
    Bench()
        : work_(BENCH_WORK_DIR), module_(moduleDir()),
          names_(SymbolTable::read(GAME_NM, module_ / "tromble.app")) {}

    // The sweeps come in a std::set, so they run in alphabetical order (allocations, assets,
    // limits, soak) whatever order the command line gave.
    int run(std::set<std::string> sweeps) {
        if (sweeps.empty())
            sweeps = {"allocations", "limits", "assets", "soak"};
        // std::thread::hardware_concurrency may report 0, so the max keeps the printed count of
        // runs at once at least 1.
        const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
        std::cout << "Game module under faults in vandro-sim (" << module_.string() << "), " << jobs
                  << " runs at once\n";
        // The run without faults comes first because its allocation count and heap peak bound the
        // allocation and limit sweeps; if it does not end cleanly no sweep is run.
        const SimResult reference = sessionSweep("reference").runOnce();
        const FaultOutcome clean = classify(reference);
        if (clean.ending != Ending::Clean) {
            std::cout << "  the session without a fault does not end cleanly: " << clean.summary
                      << "\n";
            return 1;
        }
        // classify gives these as signed counts; limitSweep compares back against the same value
        // cast to int64_t.
        allocations_ = static_cast<uint64_t>(clean.heapAllocations);
        peak_ = static_cast<uint64_t>(clean.heapPeakBytes);
        std::cout << "  scripted session: " << fixed(reference.report.integer("virtual_time_us") / 1e6, 2)
                  << " s virtual, " << grouped(allocations_) << " firmware allocations, heap peak "
                  << grouped(peak_) << " bytes\n";
        bool ok = true;
        // Each sweep is called before the && so a failing earlier sweep never short-circuits the
        // later ones; an unknown name is reported and skipped.
        for (const std::string& sweep : sweeps) {
            if (sweep == "allocations")
                ok = allocationSweep() && ok;
            else if (sweep == "limits")
                ok = limitSweep() && ok;
            else if (sweep == "assets")
                ok = assetSweep() && ok;
            else if (sweep == "soak")
                ok = soak() && ok;
            else
                std::cout << "  no sweep called " << sweep << "\n";
        }
        return 0;
    }

  private:
    static fs::path moduleDir() {
        // An empty BENCH_GAME_MODULE_DIR falls back to the built module folder.
        const char* dir = std::getenv("BENCH_GAME_MODULE_DIR");
        return dir != nullptr && *dir != 0 ? fs::path(dir) : fs::path(GAME_MODULE_DIR);
    }

    FaultSweep sessionSweep(const std::string& name) const {
        // Each sweep works in its own subfolder of the work folder, named after it.
        FaultSweep s(GAME_SIMULATOR, module_, work_ / name);
        s.session(scriptedSession(), kSessionUntil).hostTimeout(300);
        // Progress goes to stderr every 50 runs and at the end, with a carriage return so each
        // count overwrites the last and only the final one ends the line.
        s.progress([](size_t done, size_t total) {
            if (done % 50 == 0 || done == total)
                std::cerr << "\r    " << done << " of " << total << " runs" << (done == total ? "\n" : "")
                          << std::flush;
        });
        return s;
    }

    // Runs the cases and prints how they ended; true when all ended cleanly.
    bool sweep(const std::string& title, const FaultSweep& sweep, const std::vector<FaultCase>& cases,
               std::vector<FaultOutcome>* kept = nullptr) const {
        // The loop below pairs outcomes[i] with cases[i], so run must return one outcome per case
        // in case order.
        const double before = childrenCpuSeconds();
        const std::vector<FaultOutcome> outcomes = sweep.run(cases);
        const double cpu = childrenCpuSeconds() - before;
        Tally tally(names_);
        for (size_t i = 0; i < cases.size(); ++i)
            tally.add(cases[i], outcomes[i]);
        std::cout << "  " << title << ":\n";
        tally.print(cpu);
        // Only limitSweep asks for the outcomes, to find the lowest limit at which the whole
        // session runs.
        if (kept != nullptr)
            *kept = outcomes;
        return tally.allClean();
    }

    bool allocationSweep() const {
        std::vector<FaultCase> cases;
        // Allocations are numbered from 1: a session of 250 allocations gives 250 cases,
        // --fail-alloc 1 through 250; a session without allocations gives none.
        for (uint64_t n = 1; n <= allocations_; ++n)
            cases.push_back({"allocation " + std::to_string(n), {"--fail-alloc", std::to_string(n)}, {}});
        return sweep("allocation failures: each firmware allocation of the session failed in turn",
                     sessionSweep("allocations"), cases);
    }

    bool limitSweep() const {
        // Every step from one step to just past the peak.
        const uint64_t step = std::max<uint64_t>(1, static_cast<uint64_t>(setting("BENCH_LIMIT_STEP", 2048)));
        std::vector<FaultCase> cases;
        std::vector<uint64_t> limits;
        // The last limit is the first multiple of the step at or above the peak: a peak of 5000
        // with a step of 2048 gives 2048, 4096 and 6144; a peak of 4096 gives 2048 and 4096.
        for (uint64_t limit = step; limit < peak_ + step; limit += step)
            limits.push_back(limit);
        for (uint64_t limit : limits)
            cases.push_back({"heap limit " + std::to_string(limit),
                             {"--heap-limit", std::to_string(limit)},
                             {}});
        std::vector<FaultOutcome> outcomes;
        const bool ok = sweep("heap limits: every " + grouped(step) + " bytes up to the peak",
                              sessionSweep("limits"), cases, &outcomes);
        // From which limit on the session makes every allocation it makes
        // without one (none failed).
        for (size_t i = outcomes.size(); i-- > 0;) {
            if (outcomes[i].heapAllocations != static_cast<int64_t>(allocations_)) {
                if (i + 1 < outcomes.size())
                    std::cout << "    the whole session runs from a limit of " << grouped(limits[i + 1])
                              << " bytes\n";
                break;
            }
        }
        return ok;
    }

    // Missing, empty, cut short, or one bit flipped, for every asset.
    static std::vector<FaultCase> damagedAssets(const fs::path& moduleDir) {
        std::vector<FaultCase> cases;
        // Each name is copied into a const std::string so the lambdas below capture it by value
        // and outlive the loop.
        for (const std::string name : {"splash.png", "Share-TechMono.ttf", "bounce.wav", "music.ogg"}) {
            const fs::path asset = name;
            // Sizes come from the module folder, while each case's lambda damages the copy in the
            // folder it is handed; fs::file_size throws if an asset is absent, which ends the
            // bench through main's catch.
            const uint64_t size = fs::file_size(moduleDir / asset);
            cases.push_back({name + " missing", {}, [name](const fs::path& dir) { fs::remove(dir / name); }});
            // The set removes duplicates and sorts: a 40-byte asset gives 0, 1, 5, 8, 10, 20, 30,
            // 39 and 64, and 64 is dropped below because it is not shorter than the file.
            std::set<uint64_t> cuts = {0, 1, 8, 64, size / 8, size / 4, size / 2, size * 3 / 4, size - 1};
            for (uint64_t cut : cuts) {
                if (cut >= size)
                    continue;
                cases.push_back({name + " cut to " + std::to_string(cut) + " bytes", {},
                                 [name, cut](const fs::path& dir) { fs::resize_file(dir / name, cut); }});
            }
            // Flips in the first 256 bytes, where the headers are, and across the file.
            std::mt19937 random(static_cast<uint32_t>(std::hash<std::string>()(name)));
            // Never more flips than the file has bits.
            const size_t flips = std::min<uint64_t>(static_cast<uint64_t>(setting("BENCH_BIT_FLIPS", 150)), size * 8);
            std::set<uint64_t> bits;
            // About 4/15 of the flips (40 of the default 150) are distinct bits within the first
            // 2048 bits, or the whole file if smaller; the rest come from the whole file, where
            // they may also land in the header region.
            while (bits.size() < std::min<size_t>(flips * 4 / 15, std::min<uint64_t>(size * 8, 256 * 8)))
                bits.insert(random() % std::min<uint64_t>(size * 8, 256 * 8));
            while (bits.size() < flips)
                bits.insert(random() % (size * 8));
            for (uint64_t bit : bits) {
                cases.push_back({name + " bit " + std::to_string(bit) + " flipped", {},
                                 [name, bit](const fs::path& dir) {
                                     std::fstream f(dir / name, std::ios::in | std::ios::out | std::ios::binary);
                                     // Bit 19 reads byte 2 and flips it with mask 1 << 3 = 8; the
                                     // fresh seekp before put is needed because a file stream
                                     // switching from reading to writing must reposition.
                                     f.seekg(static_cast<std::streamoff>(bit / 8));
                                     const int byte = f.get();
                                     f.seekp(static_cast<std::streamoff>(bit / 8));
                                     f.put(static_cast<char>(byte ^ (1 << (bit % 8))));
                                 }});
            }
        }
        return cases;
    }

    bool assetSweep() const {
        const std::vector<FaultCase> cases = damagedAssets(module_);
        return sweep("damaged assets: each missing, empty, cut short or with a bit flipped",
                     sessionSweep("assets"), cases);
    }

    // Random presses of every button but SELECT (which would leave the game),
    // a few a second, for the whole soak.
    static InputPlan randomInput(double seconds, uint32_t seed) {
        // SELECT alone is left out, since it would leave the game.
        static const char* const buttons[] = {"A", "B", "X", "Y", "UP", "DOWN", "LEFT",
                                              "RIGHT", "START", "L", "R", "UP X", "DOWN B"};
        // A fixed seed gives the same plan every time, which the replay comparison in soak depends
        // on.
        std::mt19937 random(seed);
        InputPlan plan;
        double t = 0.5;
        plan.press(t, "A");
        // Presses stop a second before the end; each gap is 0.05 to 0.649 s and each hold 0.03 to
        // 0.829 s, so the plan has a few presses a second.
        while (t < seconds - 1) {
            t += 0.05 + (random() % 600) / 1000.0;
            const char* b = buttons[random() % (sizeof buttons / sizeof *buttons)];
            const double hold = 0.03 + (random() % 800) / 1000.0;
            plan.press(t, b, hold);
            t += hold;
        }
        return plan;
    }

    bool soak() const {
        const double seconds = setting("BENCH_SOAK_SECONDS", 600);
        std::cout << "  soak: " << fixed(seconds, 0)
                  << " s virtual of random input with music, then its replay:\n";
        FaultSweep soak(GAME_SIMULATOR, module_, work_ / "soak");
        soak.session(randomInput(seconds, 20261217), seconds).hostTimeout(0);
        const fs::path firstLog = work_ / "soak.frames", replayLog = work_ / "replay.frames";
        // Both runs share one FaultSweep and its session, differing only in where the frame log is
        // written.
        const SimResult a = soak.runOnce({"--frame-log", firstLog.string()});
        const SimResult b = soak.runOnce({"--frame-log", replayLog.string()});
        for (const SimResult* r : {&a, &b}) {
            const FaultOutcome o = classify(*r);
            std::cout << "    " << (r == &a ? "run" : "replay") << ": " << r->report.text("exit_reason")
                      << " at " << fixed(r->report.integer("virtual_time_us") / 1e6, 1) << " s, "
                      << grouped(r->report.integer("frames_flushed")) << " frames, "
                      << grouped(r->report.integer("audio_underruns")) << " underruns, heap peak "
                      << grouped(r->report.integer("heap_peak_bytes")) << " bytes, "
                      << fixed(o.cpuSeconds, 1) << " s CPU";
            if (o.faultPc != 0)
                std::cout << ", faulted at " << names_.describe(o.faultPc);
            std::cout << "\n";
        }
        const std::string logA = sim_support::readFile(firstLog), logB = sim_support::readFile(replayLog);
        // Two empty logs count as differing, so a run that wrote no frames cannot pass.
        const bool same = !logA.empty() && logA == logB;
        std::cout << "    frame logs " << (same ? "identical" : "DIFFER") << " ("
                  << grouped(readFrameLog(firstLog).size()) << " and " << grouped(readFrameLog(replayLog).size())
                  << " frames)\n";
        // Passes on identical logs and no guest fault; a hung or leaked ending does not fail the
        // soak here.
        return same && classify(a).ending != Ending::Faulted;
    }

    fs::path work_;
    fs::path module_;
    SymbolTable names_;
    uint64_t allocations_ = 0;
    uint64_t peak_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    try {
        // The arguments become a set, so repeated sweep names run once.
        return Bench().run(std::set<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "bench_game_faults: " << e.what() << "\n";
        return 1;
    }
}
