/*
 * Turns the simulator's command-line arguments into an Options value and supplies the --help text.
 * parseOptions walks the arguments once: each one that is a single character or does not start
 * with '-' is the module, and every other one is looked up by its name before any '=' in one
 * static table. Each table entry says whether the option takes a value and holds a handler that
 * parses the value into Options, throwing UsageError when it is malformed or out of range. The
 * number, bytes, time and startDate helpers do that parsing and word the errors for the user.
 * Rules that join several options, and the screenshot requests, are checked only after every
 * argument has been applied.
 */
#include "options.h"

#include "exit_status.h"

#include "vandro/frontend/date_text.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/input_script.h"
#include "vandro/frontend/screenshot_schedule.h"
#include "vandro/frontend/time_text.h"
#include "vandro/frontend/window.h"
#include "vandro/sim/file_table.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>

namespace vandro::cli {

namespace {

// Parses text with std::stoull in base 0, so '0x10' reads as 16 and a leading 0 means octal ('010'
// is 8). A throw from stoull (no digits, or a value beyond unsigned long long) counts as nothing
// used. The text is refused unless every character was consumed, it does not start with '-'
// (stoull would otherwise wrap '-1' to the largest value), and the value lies in [low, high] with
// both ends included. Every refusal is one UsageError naming the option and the range.
uint64_t number(const std::string& option, const std::string& text, uint64_t low, uint64_t high) {
    size_t used = 0;
    unsigned long long value = 0;
    try {
        value = std::stoull(text, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    // used == 0 is tested first, so text[0] is only read when text is non-empty.
    if (used == 0 || used != text.size() || text[0] == '-' || value < low || value > high)
        throw UsageError(option + " wants a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    return value;
}

// "64M", "512K", "1048576"; "2G" where `below` allows it.
uint64_t bytes(const std::string& option, const std::string& text,
               uint64_t below = uint64_t{1} << 32, uint64_t least = 1) {
    // Only a limit above 4 GiB admits the G suffix; the default limit, exactly 2^32, makes giga
    // false.
    const bool giga = below > (uint64_t{1} << 32);
    const std::string wanted =
        option + " wants a size in bytes, with K or M" + (giga ? " or G" : "") + " for KiB or MiB" +
        (giga ? " or GiB (e.g. 512K, 8M, 2G)" : " (e.g. 512K, 8M), below 4G");
    // An empty text has no last character to read a suffix from, so it is refused here.
    if (text.empty())
        throw UsageError(wanted);
    uint64_t scale = 1;
    std::string digits = text;
    // The suffix is read case-insensitively from the last character, so '8m' is 8 MiB. Any other
    // last character leaves scale at 1, and the whole text is read as a plain byte count.
    switch (std::toupper(static_cast<unsigned char>(text.back()))) {
    case 'K':
        scale = 1u << 10;
        break;
    case 'M':
        scale = 1u << 20;
        break;
    case 'G':
        // A scale of 0 marks a G that this limit does not allow.
        scale = giga ? 1u << 30 : 0;
        break;
    default:
        break;
    }
    if (scale == 0)
        throw UsageError(wanted + ", not '" + text + "'");
    // Only a recognised suffix is removed. 'K' alone leaves empty digits, which number refuses.
    if (scale != 1)
        digits.pop_back();
    try {
        // Dividing the limit by the scale before multiplying keeps the product below `below` and
        // free of overflow. For --heap-limit '8M' the range is 1 to (2^32 - 1) / 2^20 = 4095,
        // giving 8 * 2^20 = 8388608 bytes, while '4096M' is refused. number's own message would
        // show the digits without the suffix and the unscaled range, so it is replaced by one that
        // quotes the text as given.
        return number(option, digits, least, (below - 1) / scale) * scale;
    } catch (const UsageError&) {
        throw UsageError(wanted + ", not '" + text + "'");
    }
}

// Parses a virtual duration with frontend::parseTime, in microseconds as the --tick bounds (100 to
// 1'000'000 for 100us to 1s) show. Its error is reworded with the option's name in front.
uint64_t time(const std::string& option, const std::string& text) {
    try {
        return frontend::parseTime(text);
    } catch (const frontend::Error& e) {
        throw UsageError(option + ": " + e.what());
    }
}

// The "clock" device's date at start-up: a date, or "host" for the host's clock now.
int64_t startDate(const std::string& text) {
    // The literal 'host' reads the host's system clock once, at parse time, as microseconds since
    // its epoch. Every other text goes to frontend::parseDate, whose error is reworded to offer
    // 'host' as the alternative.
    if (text == "host")
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    try {
        return frontend::parseDate(text);
    } catch (const frontend::Error& e) {
        throw UsageError("--date: " + std::string(e.what()) + ", or host");
    }
}

using Handler = std::function<void(Options&, const std::string&)>;

// One table entry. takesValue tells parseOptions to take a value from '=VALUE' or from the next
// argument. A flag's handler gets an empty string and ignores it, except for --trace, whose
// optional value parseOptions finds itself.
struct Option {
    bool takesValue;
    Handler apply;
};

// Built once, on the first call, as a function-local static, and keyed by the full spelling with
// its leading '--'. Handlers for options that hold one value overwrite it, so the last occurrence
// wins; this also settles --realtime against --no-realtime. --screenshot, --expect-screenshot and
// --fail-alloc append, and --trace-filter inserts, so each of these adds to what earlier
// occurrences gave.
const std::map<std::string, Option>& table() {
    static const std::map<std::string, Option> options = {
        {"--help", {false, [](Options& o, const std::string&) { o.help = true; }}},
        {"--version", {false, [](Options& o, const std::string&) { o.version = true; }}},
        {"--headless", {false, [](Options& o, const std::string&) { o.headless = true; }}},
        {"--realtime", {false, [](Options& o, const std::string&) { o.realtime = true; }}},
        {"--no-realtime", {false, [](Options& o, const std::string&) { o.realtime = false; }}},
        {"--mute", {false, [](Options& o, const std::string&) { o.mute = true; }}},
        {"--input", {true, [](Options& o, const std::string& v) { o.inputScript = v; }}},
        {"--record", {true, [](Options& o, const std::string& v) { o.recordPath = v; }}},
        {"--screenshot",
         {true, [](Options& o, const std::string& v) { o.screenshots.push_back(v); }}},
        {"--expect-screenshot",
         {true, [](Options& o, const std::string& v) { o.expectedScreenshots.push_back(v); }}},
        {"--result-status",
         {true,
          [](Options& o, const std::string& v) {
              // The range 0 to 255 makes the cast to int exact.
              o.resultStatus = static_cast<int>(number("--result-status", v, 0, 255));
          }}},
        {"--frame-log", {true, [](Options& o, const std::string& v) { o.frameLog = v; }}},
        {"--wav", {true, [](Options& o, const std::string& v) { o.wavPath = v; }}},
        {"--report", {true, [](Options& o, const std::string& v) { o.reportPath = v; }}},
        {"--scale",
         {true,
          [](Options& o, const std::string& v) {
              o.scale = static_cast<int>(number("--scale", v, 1, 16));
          }}},
        {"--until",
         {true,
          [](Options& o, const std::string& v) { o.settings.untilMicros = time("--until", v); }}},
        {"--clock-mhz",
         {true,
          [](Options& o, const std::string& v) {
              // The value is given in MHz and stored in Hz: '400' becomes 400'000'000. The upper
              // bound of 4000 keeps the product well inside uint64_t.
              o.settings.clockHz = number("--clock-mhz", v, 1, 4000) * 1'000'000;
          }}},
        {"--tick",
         {true,
          [](Options& o, const std::string& v) {
              const uint64_t us = time("--tick", v);
              // time returns microseconds, so this bounds the period to 100us..1s, which also
              // makes the cast to uint32_t exact.
              if (us < 100 || us > 1'000'000)
                  throw UsageError("--tick wants a period from 100us to 1s, not '" + v + "'");
              o.settings.tickMicros = static_cast<uint32_t>(us);
          }}},
        {"--tick-start",
         {true,
          [](Options& o, const std::string& v) {
              // The full uint32_t range is accepted, so the cast never truncates.
              o.settings.tickStart =
                  static_cast<uint32_t>(number("--tick-start", v, 0, 0xFFFFFFFFu));
          }}},
        {"--refresh-hz",
         {true,
          [](Options& o, const std::string& v) {
              o.settings.refreshHz = static_cast<uint32_t>(number("--refresh-hz", v, 1, 1000));
          }}},
        {"--heap-limit",
         {true,
          [](Options& o, const std::string& v) {
              // bytes keeps its default limit here, below 2^32 with no G suffix, so the result
              // always fits the uint32_t field.
              o.settings.heapLimit = static_cast<uint32_t>(bytes("--heap-limit", v));
          }}},
        {"--fail-alloc",
         {true,
          [](Options& o, const std::string& v) {
              // Each occurrence appends one allocation number, counted from 1; 0 is refused.
              o.settings.failAllocations.push_back(number("--fail-alloc", v, 1, UINT64_MAX));
          }}},
        {"--heap-guard",
         {true,
          [](Options& o, const std::string& v) {
              // From 0 (no guard) up to 4096 bytes.
              o.settings.heapGuardBytes =
                  static_cast<uint32_t>(number("--heap-guard", v, 0, 4096));
          }}},
        {"--drive-limit",
         {true,
          [](Options& o, const std::string& v) {
              // A limit of 2^44 admits G (up to 16383G), and a least of 0 lets '0' through.
              o.settings.driveLimit = bytes("--drive-limit", v, uint64_t{1} << 44, 0);
          }}},
        {"--open-files",
         {true,
          [](Options& o, const std::string& v) {
              // Bounded above by sim::FileTable::kMostOpen; 0 is refused.
              o.settings.openFiles = static_cast<unsigned>(
                  number("--open-files", v, 1, sim::FileTable::kMostOpen));
          }}},
        {"--main-priority",
         {true,
          [](Options& o, const std::string& v) {
              o.settings.mainPriority = static_cast<unsigned>(number("--main-priority", v, 0, 62));
          }}},
        {"--wave-queue",
         {true,
          [](Options& o, const std::string& v) {
              o.settings.waveQueue = static_cast<unsigned>(number("--wave-queue", v, 1, 64));
          }}},
        // Debugging. --trace takes its FILE from "--trace=FILE", or from the
        // next argument when that is neither an option nor a module (.app).
        {"--trace",
         {false,
          [](Options& o, const std::string& v) {
              // v is empty when no FILE followed, and then trace is switched on with an empty
              // path.
              o.debug.trace = true;
              o.debug.tracePath = v;
          }}},
        {"--trace-filter",
         {true,
          [](Options& o, const std::string& v) {
              // Splits on commas and skips empty pieces. find's npos is clamped to v.size(), so
              // the last piece ends at the string's end and start then passes v.size(), which ends
              // the loop. 'a,,b' inserts 'a', skips the empty piece between the commas, inserts
              // 'b' and stops with start = 5. An empty value inserts nothing.
              size_t start = 0;
              while (start <= v.size()) {
                  const size_t comma = std::min(v.find(',', start), v.size());
                  if (comma > start)
                      o.debug.traceOnly.insert(v.substr(start, comma - start));
                  start = comma + 1;
              }
          }}},
        {"--trace-runtime",
         {false, [](Options& o, const std::string&) { o.debug.traceRuntime = true; }}},
        {"--coverage", {true, [](Options& o, const std::string& v) { o.debug.coveragePath = v; }}},
        {"--coverage-all",
         {false, [](Options& o, const std::string&) { o.debug.coverageAll = true; }}},
        {"--deadlock-after",
         {true,
          [](Options& o, const std::string& v) {
              // Unlike --watchdog, zero is accepted here.
              o.settings.deadlockMicros = time("--deadlock-after", v);
          }}},
        {"--symbols", {true, [](Options& o, const std::string& v) { o.debug.symbols = v; }}},
        {"--profile", {true, [](Options& o, const std::string& v) { o.debug.profilePath = v; }}},
        {"--profile-period",
         {true,
          [](Options& o, const std::string& v) {
              // From 100 to 100'000'000 instructions between samples.
              o.debug.profilePeriod = number("--profile-period", v, 100, 100'000'000);
          }}},
        {"--watchdog",
         {true,
          [](Options& o, const std::string& v) {
              // The duration is stored first and then checked; zero is refused, and the throw ends
              // parsing.
              o.debug.watchdogMicros = time("--watchdog", v);
              if (*o.debug.watchdogMicros == 0)
                  throw UsageError("--watchdog wants a duration above zero");
          }}},
        {"--gdb",
         {true,
          [](Options& o, const std::string& v) {
              // From 1 to 65535, so the uint16_t cast is exact and port 0 is refused.
              o.debug.gdbPort = static_cast<uint16_t>(number("--gdb", v, 1, 65535));
          }}},
        {"--imprecise-faults",
         {false, [](Options& o, const std::string&) { o.settings.preciseFaults = false; }}},
        {"--batch", {true, [](Options& o, const std::string& v) { o.batchFile = v; }}},
        {"--schedule-seed",
         {true,
          [](Options& o, const std::string& v) {
              // Every uint64_t value is accepted, 0 included.
              o.settings.scheduleSeed = number("--schedule-seed", v, 0, UINT64_MAX);
          }}},
        {"--date",
         {true, [](Options& o, const std::string& v) { o.settings.dateMicros = startDate(v); }}},
        {"--random-seed",
         {true,
          [](Options& o, const std::string& v) {
              // 'host' switches host entropy on and leaves randomSeed as it was. A number switches
              // it off again, so a later --random-seed N overrides an earlier --random-seed host,
              // and the reverse holds too.
              o.settings.hostEntropy = v == "host";
              if (!o.settings.hostEntropy)
                  o.settings.randomSeed = number("--random-seed", v, 0, UINT64_MAX);
          }}},
        {"--explore",
         {true,
          [](Options& o, const std::string& v) {
              // From 1 to 1'000'000 runs. The field's default of 0 cannot be given on the command
              // line.
              o.explore = static_cast<unsigned>(number("--explore", v, 1, 1'000'000));
          }}},
        {"--log", {true, [](Options& o, const std::string& v) { o.logPath = v; }}},
        {"--junit", {true, [](Options& o, const std::string& v) { o.junitPath = v; }}},
        {"--shard", {true, [](Options& o, const std::string& v) { o.shard = parseShard(v); }}},
        {"--page-table-only",
         {false, [](Options& o, const std::string&) { o.settings.directMemory = false; }}},
    };
    return options;
}

} // namespace

// The first error thrown, by the lookup or by a handler, ends parsing. The checks that join
// several options run only after every argument has been applied, so their outcome does not depend
// on the order of the arguments.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An argument shorter than two characters, or one not starting with '-', is the module, so
        // a lone '-' is taken as a module name. A second module is refused.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!o.module.empty())
                throw UsageError("one module at a time: '" + o.module + "' and '" + arg + "'");
            o.module = arg;
            continue;
        }
        const size_t equals = arg.find('=');
        // With no '=', find gives npos and substr keeps the whole argument. '--scale=4' yields the
        // name '--scale', and below it the value '4'.
        const std::string name = arg.substr(0, equals);
        const auto found = table().find(name);
        // Single-dash spellings such as '-h' are not in the table and are refused here.
        if (found == table().end())
            throw UsageError("unknown option '" + name + "' (see --help)");
        const Option& option = found->second;
        std::string value;
        // A value-taking option uses the text after '=', which may be empty. Otherwise it consumes
        // the next argument whatever that looks like, even one starting with '-'.
        if (option.takesValue) {
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                throw UsageError(name + " wants a value");
        } else if (name == "--trace") {
            // The FILE for --trace is optional. Without '=', the next argument is taken only when
            // it is non-empty, does not start with '-', and does not end in '.app' after at least
            // one other character. So in '--trace game.app' the module stays the module and the
            // trace gets no file.
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' &&
                     !(args[i + 1].size() > 4 &&
                       args[i + 1].compare(args[i + 1].size() - 4, 4, ".app") == 0))
                value = args[++i];
        } else if (equals != std::string::npos) {
            // A flag written with '=', even '--help=', is refused rather than ignored.
            throw UsageError(name + " takes no value");
        }
        // Flags receive an empty value here.
        option.apply(o, value);
    }
    // Only --help, --version or --batch waive the module. They waive none of the later checks, so
    // '--help --junit x' is still refused.
    if (!o.help && !o.version && o.module.empty() && o.batchFile.empty())
        throw UsageError("no module given (see --help)");
    // shard is an optional and is tested here only for presence.
    if ((!o.junitPath.empty() || o.shard) && o.batchFile.empty())
        throw UsageError("--junit and --shard go with --batch");
    if (!o.recordPath.empty() && o.headless)
        throw UsageError("--record records the keyboard, which a headless run does not read");
    // Bad requests are usage errors, found before the module is even read.
    try {
        // A throwaway schedule is filled only to check each request, so that a bad one is reported
        // as a usage error before the run. The requests themselves stay strings in Options.
        frontend::ScreenshotSchedule check;
        for (const std::string& request : o.screenshots)
            check.add(request);
        // Expected pictures go into the same schedule as the captures, added with
        // ShotUse::Compare.
        for (const std::string& request : o.expectedScreenshots)
            check.add(request, frontend::ShotUse::Compare);
    } catch (const frontend::Error& e) {
        throw UsageError(e.what());
    }
    return o;
}

std::string helpText() {
    std::string text = R"(Usage: vandro-sim [OPTIONS] MODULE

Runs a console module (an .app image) on a simulated console: an ARMv5TE CPU,
the firmware's kernel and services, the 320x240 LCD, the pad and wave-out
sound. The module sees its own folder as A:\GAME\. By default it plays in a
window at real speed; --headless runs it without one, as fast as possible.
Runs are deterministic: the same module, options and input give the same
frames, sound and result.

Running:
  --headless            no window and no host sound
  --realtime            pace virtual time to the wall clock (the default in the window)
  --no-realtime         run as fast as possible (the default headless)
  --until TIME          stop the run at this virtual time (exit status 69:
                        the module was still running, as asked; one line)
  --scale N             window size as a multiple of 320x240 (default 3)
  --mute                no host sound in the window
  --result-status N     exit with N whenever the module ends by returning,
                        whatever AppMain's result (printed on standard error
                        and in the report), so that every other status is
                        the simulator's own; e.g. --result-status 0

Input:
  --input FILE          buttons from an input script (format below)
  --record FILE         record the buttons as the module read them, to replay
                        the run with --input

Captures:
  --screenshot TIME:FILE.png   the picture on the panel at a virtual time
                        (a frame flushed but not yet shown at that time is
                        not in it); repeatable
  --screenshot frame:N:FILE.png  the module's N-th flushed frame (from 1)
  --expect-screenshot TIME:FILE.png, --expect-screenshot frame:N:FILE.png
                        compare that picture with FILE.png instead; a
                        difference is reported with its pixel count, leaves
                        FILE.diff.png (differences in red) and
                        FILE.actual.png, and makes the exit status 74
  --frame-log FILE      one line per flushed frame: time, number, hash
  --wav FILE            the sound as played, 16-bit stereo, from virtual time
                        0: silence until the module's first buffer and while
                        the device runs dry; a volume change is heard from
                        the next buffer the module writes
  --report FILE.json    result, virtual time, instructions and instructions
                        per second, frames, audio buffers and underruns,
                        firmware heap blocks held and tasks alive at exit,
                        firmware allocations made and the heap's peak;
                        "error" names the tasks AppMain left alive;
                        exit_reason is one of: returned, time limit, unknown
                        service, guest fault, aborted, deadlock, hang,
                        stopped by user, stopped by signal
  Every output is tried before the run starts: an unwritable one is a host
  failure (73) before anything runs.

The simulated console:
  --clock-mhz N         virtual CPU clock, one instruction a cycle (default 400)
  --tick TIME           kernel tick period (default 10ms)
  --tick-start N        the kernel tick counter at start-up (default 0)
  --refresh-hz N        panel refresh rate (default 60)
  --heap-limit SIZE     bytes the firmware heap hands out, e.g. 8M (default 32M)
  --fail-alloc N        make the N-th firmware malloc fail (repeatable)
  --heap-guard N        guard bytes after each firmware heap block, checked
                        when it is freed and at the end: a write past a block
                        is named with the block and its allocation site
                        (default 16; 0: none)
  --drive-limit SIZE    room on drive A: for what the module writes in the run,
                        e.g. 64M (default 1G, a card of the console's day):
                        files and folders it makes or lengthens take it in
                        whole 4 KiB clusters, at least one each; removing and
                        truncating give it back. A write past it writes what
                        fits and reports the short count
  --open-files N        files the module may hold open at once (default 32,
                        at most 1024); an open past it is refused
  --main-priority N     kernel priority of AppMain's task (default 10)
  --wave-queue N        buffers the wave-out device holds (default 2)
  --imprecise-faults    faster on memory-heavy code, but a bad access is
                        reported at the end of its block of instructions
  --page-table-only     reach guest RAM through the page table only, not at a
                        fixed host offset (slower; for comparisons)
  --schedule-seed N     perturb what a real console leaves to chance, drawn
                        from N: the phase of the kernel tick and of the
                        panel's refresh, the instruction an interrupt lands on
                        (up to 16 after it was due, not only between blocks
                        of code) and when the sound device reports a buffer
                        drained (up to 2 ms late). The same N gives the same
                        run; 0 (the default) is the schedule without --schedule-seed
  --date DATE           the date at start-up, in UTC: 2024-06-30,
                        2024-06-30T18:45 or 2024-06-30T18:45:10; "host" takes
                        the host's clock (the run then differs from one day
                        to the next). The date advances with the kernel's
                        ticks, exactly (default 2024-01-01, the same in
                        every run). The module reads it from the "clock"
                        device: see "Devices" below
  --random-seed N       the "random" device's bytes are drawn from N, the
                        same in every run with that N (default 0); "host"
                        takes them from the host's entropy instead

Many runs:
  --batch FILE          run the scenarios of FILE one after the other in this
                        process, each from a fresh console but reusing the
                        code translated for the module: one scenario a line,
                        written as options (they add to those given here; the
                        module is given here or on every line); blank lines
                        and lines starting with # are skipped; - reads
                        standard input. Prints each
                        scenario's exit status; ends with 0 when all were 0,
                        else with the first other one
  --log FILE            messages and the module's output to FILE instead of
                        standard error
  --junit FILE          the batch's results as JUnit XML, for CI: a testcase
                        a scenario, named by the comment line right above
                        it (else "line N"), with its time and exit status,
                        and a failure with the first message of a scenario
                        whose status is not 0
  --shard I/N           run only every N-th scenario, from the I-th: N runs
                        with I = 1..N share a batch, each scenario once
  --explore K           run the module headless under today's schedule and
                        then under seeds 1 to K of --schedule-seed, in this
                        process, and list every seed whose run faults,
                        deadlocks, hangs (runs past twice the time of seed 0's
                        run and 10 s more, when --until does not say), has
                        more sound underruns or leaks than seed 0's, or ends
                        with another status, each with the command line that
                        repeats it. Ends with 0 when none did, else 76. Each
                        run writes the outputs asked for over the last one's

Debugging:
  A fault, abort, bad free, unprovided service, deadlock or hang is
  explained: the kind, the address, the function and source line, the
  backtrace and the task (every task for a deadlock or a hang); a time limit
  is one line, the report keeping where the tasks stood. Symbols come from the module's debug twin
  (MODULE.debug, beside it), or else from the module's own symbol table.
  --symbols FILE        the debug twin, when it is not beside the module
  --trace [FILE]        log every firmware call (to standard error, or FILE):
                        virtual time, task, service, arguments by type,
                        result, calling function. FILE is taken from
                        --trace=FILE, or from the next argument unless that
                        is an option or ends in .app. The module's own
                        function that caused the call is named (the first
                        frame outside the runtime)
  --trace-filter NAMES  trace only these services (comma-separated); a name
                        that is no firmware service is refused
  --trace-runtime       trace the runtime's own heap and critical-section
                        calls too (malloc, free, and the OSCPUSaveSR and
                        OSCPURestoreSR the runtime makes)
  --profile FILE        guest instructions per task and function: the lists
                        by self and total instructions in FILE, the call
                        stacks in FILE.folded and a flame graph to open in a
                        browser in FILE.svg (--profile NAME.svg: the graph
                        there, NAME.txt and NAME.folded beside it)
  --profile-period N    instructions between stack samples (default 10000)
  --coverage FILE       add the lines and functions of the module's own code
                        that the run executed, with their counts, to the
                        lcov tracefile FILE (made when missing): genhtml,
                        run in the module's project folder, draws it. The
                        lines come from the debug twin; the link map beside
                        the module (MODULE.map) tells its own code from the
                        SDK's libraries. The run's timing and results stay
                        the same
  --coverage-all        with --coverage: the libraries' code too
  --watchdog TIME       stop when a task runs this long without blocking,
                        and report where it spins and every task (exit
                        status 75)
  --deadlock-after TIME the main task waiting this long for a semaphore,
                        without a time-out and while no task posts it, is a
                        deadlock even when the sound's tasks run on (exit
                        status 71; default 10s, 0 never)
  --gdb PORT            wait for gdb (gdb-multiarch) on 127.0.0.1:PORT; the
                        module's tasks are its threads; SIGINT and SIGTERM
                        end the wait
  When main returns holding heap blocks, they are reported with the
  functions that allocated them.
  The module's serial and print services write to standard error.

  --help, --version

Devices:
  The module opens them by name with the firmware's DVCOpenDevice(name),
  which gives a handle (0 for an unknown name; 16 open at once), reads with
  DVCReadDevice(handle, buffer, size), which gives the bytes read or -1,
  and closes them with DVCCloseDevice(handle), 0 or -1.
  "clock"   a read of 24 bytes or more gives the date now (shorter ones
            give -1), little-endian: seconds since 1970-01-01 00:00 UTC
            (64 bits), microseconds (32), the kernel tick count at that
            date (32), microseconds a kernel tick (32), 0 (32). The date is
            --date's plus the ticks since start-up times the tick period
  "random"  a read gives the next min(size, 256) bytes of the stream of
            --random-seed (or of the host's entropy)

TIME is virtual time since start-up: 1.5s, 250ms, 16667us, or a number of
milliseconds. Messages and reports give times in seconds.

Exit status:
  AppMain's result (low 8 bits) when the module returns (or the N of
  --result-status); otherwise
  64  usage error: bad option, time or screenshot request, an input script
      or expected picture that is bad or cannot be read
  65  the module image was refused (not a module, malformed, missing table,
      segment outside guest RAM, unknown import)
  66  the module file cannot be read (missing, a folder, no permission)
  67  the module called a firmware service vandro-sim does not provide
  68  guest fault: access outside guest RAM, undefined instruction, free of
      a block the heap does not hold (address, instruction and registers
      are printed)
  69  time limit: --until reached while the module still ran (what a
      capture run asks for; the status tells it from a module that ended)
  70  the module called abort
  71  deadlock: no task can ever run again, or the main task has waited
      --deadlock-after for a semaphore no task posts
  72  stopped: by the user (Ctrl+Q, closing the window twice), or by
      SIGINT or SIGTERM; the captures, recording and report are finished
      first (a second signal ends the process at once)
  73  host failure: an output cannot be written, no display
  74  a picture differs from its --expect-screenshot
  75  hang: the --watchdog saw a task run that long without blocking
  76  --explore found a schedule under which the run goes wrong

)";
    // The window's key map follows the exit statuses. After it comes the input script format that
    // '--input FILE ... (format below)' points to.
    text += frontend::Window::keyMapHelp();
    text += "\n";
    text += frontend::InputScript::formatHelp();
    return text;
}

} // namespace vandro::cli
