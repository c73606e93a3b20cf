/*
 * Runs the built vandro-sim program as a child process and checks its exit status, its merged
 * output and the files it writes, for headless runs, window runs, batches, the schedule explorer
 * and the GDB stub. Each test gets a fresh scratch folder from the Cli fixture; `install` copies a
 * prebuilt module image into it, and PROGRAM_OR_SKIP skips the test when that image was never
 * built. Most tests go through `simulate`, which returns only the status and the combined text.
 * Tests that need a deadline, a signal, an environment variable or a GDB connection build a
 * sim_support::Process directly.
 */
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/gdb_remote.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// What one simulator run leaves for the checks: its exit status and everything it printed.
struct Result {
    int status;
    std::string output; // standard output and error together
};

// Runs VANDRO_SIM with `arguments` and waits for it to end, keeping only the status and the merged
// output. Callers check that text with find, so it does not matter whether a message went to
// standard output or standard error.
Result simulate(const Args& arguments) {
    const sim_support::Outcome outcome =
        sim_support::Process(VANDRO_SIM).args(arguments).mergeErrors().run();
    return {outcome.status, outcome.out};
}

// The options of a table row, written as one line for the failure messages.
Args words(const std::string& line) {
    // Splits on any run of whitespace, so a row's option string such as "--scale 99" becomes two
    // arguments, and "" becomes an empty list. Quoted words are not kept together.
    std::istringstream in(line);
    Args out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Fixture that gives each test its own scratch folder, so copied modules and written files never
// carry over from one test to the next.
class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name together keep two test binaries, or two tests, from
        // sharing a folder, for example "vandro-cli-4242-SoundGoesToTheWavFile".
        dir_ = fs::temp_directory_path() /
               ("vandro-cli-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left behind by an earlier run that had the same name, before the folder
        // is created empty.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Removes the folder and everything the simulator wrote into it.
    void TearDown() override { fs::remove_all(dir_); }

    // The program copied in as `name`, or empty when it is not built.
    std::string install(const std::string& program, const std::string& name) {
        // Modules are looked up as SIM_PROGRAMS_DIR/<program>.app and copied under a different
        // `name`. Several cases install one image, such as misbehave.app, under names like
        // spin.app or null.app, and the module's behaviour is expected to depend on that name.
        const fs::path image = fs::path(SIM_PROGRAMS_DIR) / (program + ".app");
        if (!fs::exists(image))
            return {};
        // std::filesystem::copy_file fails when the target already exists. That is why tests that
        // loop over cases rebuild dir_ before each install.
        fs::copy_file(image, dir_ / name);
        return (dir_ / name).string();
    }
    // A path inside the scratch folder, as a string ready to pass as an argument. The file need
    // not exist.
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    // Set in SetUp before any test body runs; every path the tests hand to the simulator lies
    // under it.
    fs::path dir_;
};

// Declares `var` and ends the test with a skip when the image is missing. GTEST_SKIP returns from
// the test function, so inside a loop it skips every remaining case as well. The macro leaves off
// the final semicolon so that the caller's semicolon closes the statement.
#define PROGRAM_OR_SKIP(var, program, name)                                                        \
    const std::string var = install(program, name);                                                \
    if (var.empty())                                                                               \
    GTEST_SKIP() << "build the console tree first"

} // namespace

// Each row runs one module with one option string and expects a status and a piece of the output.
// The rows tie each way a run can end to its own status: the module's own result, the time limit,
// an unknown firmware service, a fault, an abort, a deadlock, and usage errors at 64.
TEST_F(Cli, ExitStatusesTellHowTheRunEnded) {
    // One row of the table. `says` must appear somewhere in the merged output, not necessarily at
    // the start.
    struct Case {
        const char* program;
        const char* name;
        const char* options;
        int status;
        const char* says;
    } cases[] = {
        {"basics", "basics.app", "", 42, "path A:\\GAME\\basics.app"},
        {"misbehave", "spin.app", "--until 100ms", 69, "time limit reached at 0.1s"},
        {"misbehave", "unknown.app", "", 67, "OSTaskChangePrio"},
        {"misbehave", "null.app", "", 68, "read of 0x00000020"},
        {"misbehave", "abort.app", "", 70, "abort"},
        {"misbehave", "deadlock.app", "", 71, "semaphore"},
        {"basics", "basics.app", "--bogus", 64, "unknown option '--bogus'"},
        {"basics", "basics.app", "--scale 99", 64, "--scale wants a whole number from 1 to 16"},
        {"basics", "basics.app", "--until soon", 64, "--until"},
        {"basics", "basics.app", "--record x.txt", 64, "--record"},
        {"basics", "basics.app", "--screenshot 5s", 64, "bad screenshot request '5s'"},
        {"basics", "basics.app", "--screenshot frame:0:a.png", 64, "numbered from 1"},
        {"basics", "basics.app", "--heap-limit 3G", 64, "K or M"},
        {"basics", "basics.app", "--result-status 256", 64, "--result-status"},
        {"basics", "basics.app", "--deadlock-after soon", 64, "--deadlock-after"},
        {"basics", "basics.app", "--trace-filter OSTimeDly,OSTimeDelay", 64,
         "--trace-filter: 'OSTimeDelay' is not a firmware service"},
    };
    // Every row reuses the same names in dir_. Because copy_file would otherwise fail on the
    // second install of basics.app, each row starts from an emptied folder.
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        PROGRAM_OR_SKIP(module, c.program, c.name);
        Args args = words(c.options);
        // The argument order is --headless first, then the row's options, then the module path
        // last.
        args.insert(args.begin(), "--headless");
        args.push_back(module);
        const Result r = simulate(args);
        // The row's name and options go into the failure message, because every row shares this
        // one EXPECT.
        EXPECT_EQ(r.status, c.status) << c.name << " " << c.options << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << "\n" << r.output;
    }
}

// Status 65 is for a file that exists but is not a module image, 66 for a path that does not
// exist, and 64 for a call with no module at all.
TEST_F(Cli, ImagesThatCannotBeRunHaveTheirOwnStatuses) {
    // The temporary ofstream is written and closed at the end of this statement, before the
    // simulator opens the file.
    std::ofstream(dir_ / "junk.app") << "not a module";
    Result r = simulate({"--headless", file("junk.app")});
    EXPECT_EQ(r.status, 65) << r.output;
    EXPECT_NE(r.output.find("bad module image"), std::string::npos) << r.output;
    r = simulate({"--headless", file("missing.app")});
    EXPECT_EQ(r.status, 66) << r.output;
    r = simulate({});
    EXPECT_EQ(r.status, 64) << r.output;
}

// Checks the help text for a set of fixed phrases, so any change to those phrases in the help
// output must be matched here.
TEST_F(Cli, HelpListsTheStatusesAndTheKeys) {
    const Result r = simulate({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* part : {"Usage: vandro-sim", "Exit status", "69", "Keys in the window",
                             "Input scripts", "--screenshot", "--report", "exit_reason",
                             "stopped by signal", "--expect-screenshot"})
        EXPECT_NE(r.output.find(part), std::string::npos) << part;
    // Each heading must appear exactly once, so a section printed twice is caught.
    for (const char* heading : {"Keys in the window", "Input scripts:"}) {
        // If the heading is missing, `first` is npos and first + 1 wraps to 0 in size_t. The next
        // search then also returns npos, so a missing heading passes this check and is caught only
        // by the loop above.
        const size_t first = r.output.find(heading);
        EXPECT_EQ(r.output.find(heading, first + 1), std::string::npos) << heading << " twice";
    }
}

// One headless run takes a key script, three timed screenshots, a frame log and a report, and each
// output is checked afterwards.
TEST_F(Cli, CapturesAndReportOfAHeadlessRun) {
    PROGRAM_OR_SKIP(module, "display", "display.app");
    // Each script line is a time followed by the buttons held from then on; the last line adds
    // QUIT, which is what lets the display module end with status 0.
    std::ofstream(dir_ / "keys.txt") << "100ms A\n300ms START\n500ms START QUIT\n";
    const Result r = simulate(
        {"--headless", "--input", file("keys.txt"), "--screenshot", "10ms:" + file("black.png"),
         "--screenshot", "20ms:" + file("one.png"), "--screenshot", "40ms:" + file("two.png"),
         "--frame-log", file("frames.txt"), "--report", file("report.json"), module});
    ASSERT_EQ(r.status, 0) << r.output;
    // These lines are printed by the display module itself; they are compared as exact text,
    // numbers included.
    EXPECT_NE(r.output.find("keys 15 80000000 80000000 00000000 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("keys 55 00000080 00000000 00000000 1"), std::string::npos) << r.output;

    for (const char* png : {"black.png", "one.png", "two.png"})
        EXPECT_GT(fs::file_size(dir_ / png), 0u) << png;
    // The screenshots at 20ms and 40ms must differ from each other and from the one at 10ms, so
    // each one captured the panel at its own moment rather than the same image.
    EXPECT_NE(sim_support::readFile(dir_ / "one.png"), sim_support::readFile(dir_ / "two.png"));
    EXPECT_NE(sim_support::readFile(dir_ / "black.png"), sim_support::readFile(dir_ / "one.png"));

    std::istringstream log(sim_support::readFile(dir_ / "frames.txt"));
    std::string line;
    int frames = 0;
    while (std::getline(log, line))
        frames += !line.empty() && line[0] != '#';
    EXPECT_EQ(frames, 3);

    const std::string report = sim_support::readFile(dir_ / "report.json");
    // Matched as raw substrings of the JSON text, so the exact `"key": value` spacing is part of
    // what is checked.
    for (const char* part : {"\"result\": 0", "\"frames_flushed\": 3", "\"tasks_alive\": 0",
                             "\"heap_blocks_held\": 0", "\"instructions_per_second\""})
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
}

// A module whose task outlives AppMain would run on in memory that is no
// longer its own: the run says so, in the report and on standard error.
TEST_F(Cli, TasksAliveAfterAppMainReturnedAreAnError) {
    PROGRAM_OR_SKIP(module, "misbehave", "leftover.app");
    const Result r = simulate({"--headless", "--report", file("report.json"), module});
    // The leftover task is reported as an error, yet the run still ends with AppMain's result, 3,
    // and not with a status of its own.
    EXPECT_EQ(r.status, 3) << "AppMain's result is still the status";
    EXPECT_NE(r.output.find("vandro-sim: error: tasks still alive after AppMain returned: "
                            "priority 20\n"),
              std::string::npos)
        << r.output;
    const std::string report = sim_support::readFile(dir_ / "report.json");
    EXPECT_NE(report.find("\"error\": \"tasks still alive after AppMain returned: priority 20\""),
              std::string::npos)
        << report;

    // Installs a second module into the same folder; a run that ends cleanly must write no "error"
    // key into its report at all.
    PROGRAM_OR_SKIP(clean, "display", "display.app");
    ASSERT_EQ(simulate({"--headless", "--report", file("clean.json"), clean}).status, 0);
    EXPECT_EQ(sim_support::readFile(dir_ / "clean.json").find("\"error\""), std::string::npos);
}

// Two identical headless runs must write frame logs that are the same byte for byte.
TEST_F(Cli, TheSameRunGivesTheSameFrames) {
    PROGRAM_OR_SKIP(module, "display", "display.app");
    ASSERT_EQ(simulate({"--headless", "--frame-log", file("a.txt"), module}).status, 0);
    ASSERT_EQ(simulate({"--headless", "--frame-log", file("b.txt"), module}).status, 0);
    EXPECT_EQ(sim_support::readFile(dir_ / "a.txt"), sim_support::readFile(dir_ / "b.txt"));
}

// A seed gives one schedule, the same every time; seed 0 is the schedule
// without the option.
TEST_F(Cli, AScheduleSeedGivesTheSameRunEveryTime) {
    PROGRAM_OR_SKIP(module, "sound", "sound.app");
    // Runs the sound module with an optional seed, writes a WAV and a trace named after `name`,
    // and returns the trace text for comparison.
    auto run = [&](const std::string& name, const Args& seed) {
        Args args = {"--headless", "--wav", file(name + ".wav"), "--trace", file(name + ".trace")};
        args.insert(args.end(), seed.begin(), seed.end());
        args.push_back(module);
        EXPECT_EQ(simulate(args).status, 0) << name;
        return sim_support::readFile(dir_ / (name + ".trace"));
    };
    // The run with no option is the reference. Seed 0 must reproduce it exactly, seed 7 must
    // reproduce itself, and seed 7 must differ from the reference, which shows that the seed
    // changes when calls happen.
    const std::string none = run("none", {});
    EXPECT_EQ(run("zero", {"--schedule-seed", "0"}), none);
    const std::string seven = run("seven", {"--schedule-seed", "7"});
    EXPECT_EQ(run("seven-again", {"--schedule-seed", "7"}), seven);
    EXPECT_NE(seven, none) << "the calls come at other times";
    // Seed 0 must also leave the sound unchanged, not only the trace.
    EXPECT_EQ(sim_support::readFile(dir_ / "zero.wav"), sim_support::readFile(dir_ / "none.wav"));
}

// Two tasks add to one counter, one of them without a lock: under today's
// schedule the tick lands between blocks of code and the race never shows;
// the explorer finds schedules where it does, and the line it prints repeats
// the lost addition. With the lock no schedule loses one.
TEST_F(Cli, TheExplorerFindsARaceTodaysScheduleHides) {
    PROGRAM_OR_SKIP(race, "race", "race.app");
    PROGRAM_OR_SKIP(locked, "race", "locked.app");
    // Every run here uses a 1 ms tick, with the explorer's options and the module added after it.
    const Args quick = {"--headless", "--tick", "1ms"};
    auto with = [&](Args extra, const std::string& module) {
        Args args = quick;
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(module);
        return simulate(args);
    };
    // Without exploring, the racing module must end with 0. Otherwise the explorer's finding below
    // could not be told apart from the default schedule.
    ASSERT_EQ(with({}, race).status, 0) << "today's schedule hides the race";

    // Status 76 means some explored schedule ended differently from seed 0.
    const Result found = with({"--explore", "6"}, race);
    EXPECT_EQ(found.status, 76) << found.output;
    // The report prints the command to repeat on the line after this phrase, indented by two
    // spaces. The phrase itself ends with that newline and those two spaces.
    const size_t at = found.output.find("returns 1 where seed 0 returns 0\n  ");
    ASSERT_NE(at, std::string::npos) << found.output;
    // The first '\n' at or after `at` is the one inside the phrase. Adding 3 steps over it and the
    // two spaces, so `lineStart` lands on the first character of the command.
    const size_t lineStart = at + found.output.substr(at).find('\n') + 3;
    const std::string command =
        found.output.substr(lineStart, found.output.find('\n', lineStart) - lineStart);
    Args repeat = words(command);
    ASSERT_GT(repeat.size(), 3u) << command;
    // The repeat command must end with "--schedule-seed N", so the word before last is the
    // option's name.
    EXPECT_EQ(repeat.end()[-2], "--schedule-seed") << command;
    // The first word is the simulator's own path. `simulate` supplies VANDRO_SIM itself, so only
    // the arguments are kept.
    repeat.erase(repeat.begin()); // the program
    const Result again = simulate(repeat);
    // Repeating the printed command must give the same wrong result, status 1, and the module's
    // message about the additions.
    EXPECT_EQ(again.status, 1) << command << "\n" << again.output;
    EXPECT_NE(again.output.find("additions counted"), std::string::npos) << again.output;

    // The version with the lock must come through all six schedules with nothing wrong reported.
    const Result guarded = with({"--explore", "6"}, locked);
    EXPECT_EQ(guarded.status, 0) << guarded.output;
    EXPECT_NE(guarded.output.find("explored 6 schedules"), std::string::npos) << guarded.output;
    EXPECT_NE(guarded.output.find("0 runs went wrong"), std::string::npos) << guarded.output;
}

// What goes wrong under every schedule is reported under today's too.
TEST_F(Cli, TheExplorerReportsWhatFailsUnderEverySchedule) {
    PROGRAM_OR_SKIP(module, "misbehave", "null.app");
    // "--explore 2" reports seed 0 and seeds 1 and 2, three runs in all. The null-pointer fault
    // happens in each of them, so each is listed.
    const Result r = simulate({"--explore", "2", module});
    EXPECT_EQ(r.status, 76) << r.output;
    for (const char* seed : {"seed 0: guest fault", "seed 1: guest fault", "seed 2: guest fault"})
        EXPECT_NE(r.output.find(seed), std::string::npos) << seed << "\n" << r.output;
    // The run was started without --headless, but the command printed to repeat seed 2 must
    // include it.
    EXPECT_NE(r.output.find("--headless " + module + " --schedule-seed 2"), std::string::npos)
        << "a windowed command line is repeated headless\n"
        << r.output;
    // The explorer does not combine with a batch; asking for both is a usage error.
    EXPECT_EQ(simulate({"--explore", "2", "--batch", file("x"), module}).status, 64);
}

// The GDB stub under what a hostile or broken client sends: each is answered
// with an error or nothing (the probe after it shows the stub still reads
// packets), no request reaches outside guest RAM, and a well-formed session
// afterwards runs the module to its end.
TEST_F(Cli, TheGdbStubSurvivesHostilePackets) {
    PROGRAM_OR_SKIP(module, "basics", "basics.app");
    // The port is picked before the simulator starts, so the simulator can listen on it and the
    // client below can connect to it.
    const int port = sim_support::freeLoopbackPort();
    sim_support::Outcome sim;
    // Process::run blocks until the simulator exits, so it runs on its own thread while this
    // thread acts as the GDB client. The 60s limit and the 120-second timeout put a bound on a run
    // the client never finishes.
    std::thread simulator([&] {
        sim = sim_support::Process(VANDRO_SIM)
                  .args({"--headless", "--until", "60s", "--gdb", std::to_string(port), module})
                  .mergeErrors()
                  .timeout(120)
                  .run();
    });
    sim_support::GdbRemote gdb(port);
    ASSERT_TRUE(gdb.connected());
    struct Case {
        const char* name;
        // Packets that start with '$' are sent exactly as written, framing and checksum included;
        // all others are framed by GdbRemote::request.
        std::string raw;   // sent as it is, then a probe packet
        std::string reply; // to the packet itself, when it is framed
    };
    // 0x5000 is 80 times 256, so the sum of that many 'm' bytes is 0 modulo 256. That matches the
    // "#00" below, so the packet is refused for its size and not for its checksum.
    const std::string huge(0x5000, 'm');
    const Case cases[] = {
        // Framing: dropped, nothing answered but the probe.
        {"BadChecksum", "$m13800000,4#00", ""},
        {"ChecksumNotHex", "$?#zz", ""},
        {"Unterminated", "$m13800000,4", ""},
        {"Oversized", "$" + huge + "#00", ""}, // its checksum is right

        // Malformed commands.
        {"HexLetters", "m1380zz00,4", "E01"},
        {"NoLength", "m13800000", "E01"},
        {"NegativeLength", "m13800000,-4", "E01"},
        {"WriteOddHex", "M13800000,2:abc", "E01"},
        {"WriteNotHex", "M13800000,2:zzzz", "E01"},
        {"RegistersShort", "G0011", "E01"},
        {"RegisterNotHex", "P0=zz", "E01"},
        {"RegisterValueEmpty", "P0=", "E01"},
        {"RegisterValueShort", "P0=0102", "E01"},
        {"RegisterNumberTooLarge", "p100000000", "E01"},
        {"AddressPast32Bits", "m113800000,4", "E01"},
        // Memory outside guest RAM, or more than a packet holds.
        {"NullPage", "m0,4", "E01"},
        {"PastTheEndOfRam", "m13fffffc,8", "E01"},
        {"AddressWraps", "mfffffffc,8", "E01"},
        {"LengthWraps", "m13800000,ffffffff", "E01"},
        {"MoreThanAPacket", "m10000000,100000", "E01"},
        {"WritePastTheEnd", "M13fffffe,4:00000000", "E01"},
        // Breakpoints where no instruction can be.
        {"ArmBreakpointOdd", "Z0,13800001,4", "E01"},
        {"ArmBreakpointHalfAligned", "Z0,13800002,4", "E01"},
        {"ThumbBreakpointOdd", "Z0,13800001,2", "E01"},
        {"BreakpointUnmapped", "Z0,0,4", "E01"},
        {"BreakpointAtTheTop", "Z0,fffffffe,2", "E01"},
        {"WatchpointWraps", "Z2,fffffffc,8", "E01"},
        {"WatchpointOfAllRam", "Z2,10000000,4000000", "E01"},
        {"BreakpointNoAddress", "Z0", "E01"},
        // Unknown commands: the empty reply.
        {"UnknownLetter", "Y", ""},
        {"UnknownQuery", "qNoSuchThing", ""},
        {"UnknownV", "vNoSuch", ""},
        {"RemoveUnknownKind", "z9,13800000,4", ""},
        {"ThreadThatIsNot", "Tfffffff", "E01"},
    };
    for (const Case& c : cases) {
        // A framed packet that is dropped gets no reply, so it is only sent and never awaited; the
        // probe that follows shows the stub kept reading after it.
        if (c.raw[0] == '$') {
            gdb.sendRaw(c.raw);
        } else {
            EXPECT_EQ(gdb.request(c.raw), c.reply) << c.name;
        }
        // A fixed request with a known reply. If that reply comes after every bad packet, the stub
        // neither closed the connection nor fell out of step with the packet stream.
        EXPECT_EQ(gdb.request("qC"), "QCb") << c.name << ": the probe after it";
    }
    // A well-formed session: the stop, the registers, the code, to the end.
    EXPECT_EQ(gdb.request("?").substr(0, 3), "T05");
    // The full register set comes back as 17 values, each 32 bits wide and so written as 8 hex
    // digits.
    EXPECT_EQ(gdb.request("g").size(), 17u * 8);
    // Four bytes read at a valid address come back as 8 hex characters.
    EXPECT_EQ(gdb.request("m13800000,4").size(), 8u);
    // In the GDB remote protocol, "W" followed by hex reports that the program has exited. The
    // "2a" here must match the simulator's own status checked below.
    EXPECT_EQ(gdb.request("c"), "W2a") << "basics returns 42";
    simulator.join();
    EXPECT_EQ(sim.status, 42) << sim.out;
}

// A client that goes away in the middle of a packet lets the module go on.
TEST_F(Cli, TheGdbStubLetsTheModuleGoOnWhenTheClientLeavesMidPacket) {
    // The session sends one valid probe, then half a memory request, and then the client
    // disconnects.
    PROGRAM_OR_SKIP(module, "basics", "basics.app");
    const int port = sim_support::freeLoopbackPort();
    sim_support::Outcome sim;
    std::thread simulator([&] {
        sim = sim_support::Process(VANDRO_SIM)
                  .args({"--headless", "--until", "60s", "--gdb", std::to_string(port), module})
                  .mergeErrors()
                  .timeout(120)
                  .run();
    });
    {
        sim_support::GdbRemote gdb(port);
        ASSERT_TRUE(gdb.connected());
        EXPECT_EQ(gdb.request("qC"), "QCb");
        gdb.sendRaw("$m1380");
    }
    simulator.join();
    EXPECT_EQ(sim.status, 42) << sim.out;
    // The simulator must say that the debugger left and still run the module to its result of 42.
    EXPECT_NE(sim.out.find("gdb went away"), std::string::npos) << sim.out;
}

TEST_F(Cli, SoundGoesToTheWavFile) {
    PROGRAM_OR_SKIP(module, "sound", "sound.app");
    const Result r =
        simulate({"--headless", "--wav", file("out.wav"), "--report", file("report.json"), module});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string wav = sim_support::readFile(dir_ / "out.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The WAV header takes the first 44 bytes, and each frame of 16-bit stereo takes 4. So a
    // 25,644-byte file, for example, holds (25644 - 44) / 4 = 6400 frames.
    const size_t frames = (wav.size() - 44) / 4; // 16-bit stereo
    // The bounds accept 6400 frames or one fewer.
    EXPECT_GE(frames, 6399u);
    EXPECT_LE(frames, 6400u);
    const std::string report = sim_support::readFile(dir_ / "report.json");
    EXPECT_NE(report.find("\"audio_buffers_played\": 5"), std::string::npos) << report;
    // The report must count the five buffers played and the one underrun between them.
    EXPECT_NE(report.find("\"audio_underruns\": 1"), std::string::npos) << report;
}

// An unknown button name in the input script is a usage error, the same status as a bad option.
TEST_F(Cli, ABadInputScriptIsAUsageError) {
    PROGRAM_OR_SKIP(module, "display", "display.app");
    std::ofstream(dir_ / "bad.txt") << "100ms NOSUCHBUTTON\n";
    const Result r = simulate({"--headless", "--input", file("bad.txt"), module});
    EXPECT_EQ(r.status, 64) << r.output;
}

TEST_F(Cli, TheTraceGoesToStandardErrorOrToItsFile) {
    PROGRAM_OR_SKIP(module, "basics", "basics.app");
    const std::string trace = file("trace.txt");
    struct Case {
        Args options;
        // The case says whether trace lines are expected on the merged output or in the trace
        // file; the other place must have none.
        bool inOutput; // the trace's lines on standard error
        bool inFile;
    } cases[] = {
        {{"--trace"}, true, false},
        {{"--trace", trace}, false, true},
        {{"--trace=" + trace}, false, true},
        {{"--trace", trace, "--trace-filter", "OSTimeGet"}, false, true},
    };
    for (const Case& c : cases) {
        // The previous case's trace file is removed first, so finding trace lines in the file
        // proves that this case wrote them.
        fs::remove(trace);
        Args args = c.options;
        args.insert(args.begin(), "--headless");
        args.push_back(module);
        const Result r = simulate(args);
        EXPECT_EQ(r.status, 42) << r.output;
        // "] task 10: " marks a trace line; searching for it in both places checks where the trace
        // went.
        EXPECT_EQ(r.output.find("] task 10: ") != std::string::npos, c.inOutput) << r.output;
        const std::string written = sim_support::readFile(trace);
        EXPECT_EQ(written.find("] task 10: ") != std::string::npos, c.inFile) << written;
    }
}

// The module is copied without its debug file, so function names in fault messages can only come
// from the module's own symbol table.
TEST_F(Cli, WithoutADebugTwinFaultsNameFunctionsFromTheSymbolTable) {
    // Copied alone: no NAME.app.debug beside it.
    struct Case {
        const char* name;
        int status;
        const char* says;
        const char* in; // AppMain calls OSTaskChangePrio as a tail call: its frame is gone
    } cases[] = {
        {"null.app", 68, "reading address 0x00000020 (a null pointer)", "in AppMain"},
        {"unknown.app", 67, "call of OSTaskChangePrio, a firmware service vandro-sim does not provide",
         "in OSTaskChangePrio"},
        {"badfree.app", 68, "free of a pointer the heap never handed out, 0x10900004",
         "in AppMain"},
    };
    for (const Case& c : cases) {
        // The folder is rebuilt before each case, for the same copy_file reason as in the first
        // table.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        PROGRAM_OR_SKIP(module, "misbehave", c.name);
        const Result r = simulate({"--headless", module});
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.in), std::string::npos) << r.output;
        // Every fault message must also name the task that faulted, with its entry function.
        EXPECT_NE(r.output.find("the task at priority 10 (entry AppMain)"), std::string::npos)
            << r.output;
    }
}

TEST_F(Cli, DebugOptionsRefuseBadValues) {
    PROGRAM_OR_SKIP(module, "basics", "basics.app");
    // Each of these values must be refused as a usage error before the module runs.
    for (const char* options : {"--watchdog 0", "--watchdog soon", "--gdb 0", "--gdb 70000",
                                "--profile-period 1"}) {
        Args args = words(options);
        args.insert(args.begin(), "--headless");
        args.push_back(module);
        const Result r = simulate(args);
        EXPECT_EQ(r.status, 64) << options << "\n" << r.output;
    }
}

namespace {

// What a run's report says; empty when it was not written.
sim_support::Report reportOf(const fs::path& file) {
    // A thin wrapper around Report::load, kept so the tests read the same way each time they look
    // at a report.
    return sim_support::Report::load(file);
}

// True when the text is all printable ASCII, allowing newlines and tabs.
bool printableText(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes below 0x20, apart from newline and tab, and bytes from 0x7F up, which covers every
        // non-ASCII byte, make the text unprintable. An error message must show such bytes in
        // escaped form.
        if ((u < 0x20 && c != '\n' && c != '\t') || u >= 0x7F)
            return false;
    }
    return true;
}

} // namespace

TEST_F(Cli, InputsThatCannotBeReadSayWhyInOneLine) {
    PROGRAM_OR_SKIP(module, "display", "display.app");
    fs::create_directories(dir_ / "folder");
    // The explicit length of 8 keeps the first eight bytes of the literal and drops its final
    // newline. The expected message below shows those bytes written out as backslash escapes.
    std::ofstream(dir_ / "junk.bin", std::ios::binary) << std::string("\x1b[2J\xE6\x01 A\n", 8);
    std::ofstream(dir_ / "notpng.png") << "not a picture";
    std::ofstream(dir_ / "locked.app") << "x";
    ::chmod(file("locked.app").c_str(), 0);
    // If the file can still be read, as it can for a user that permission bits do not stop, the
    // "module is unreadable" case cannot fail to open the file and is skipped below.
    const bool rootReadsAll = ::access(file("locked.app").c_str(), R_OK) == 0;
    struct Case {
        const char* name;
        Args args;
        int status;
        std::string says;
    } cases[] = {
        {"module is a folder", {file("folder")}, 66, "'" + file("folder") + "': Is a directory"},
        {"module is missing", {file("none.app")}, 66, "No such file or directory"},
        {"module is unreadable", {file("locked.app")}, 66, "Permission denied"},
        {"script is a folder",
         {"--input", file("folder"), module},
         64,
         "cannot read input script '" + file("folder") + "': Is a directory"},
        {"script is missing", {"--input", file("none.txt"), module}, 64, "No such file"},
        {"script is binary junk", {"--input", file("junk.bin"), module}, 64, "\\x1B[2J\\xE6"},
        {"expected picture is missing",
         {"--expect-screenshot", "10ms:" + file("none.png"), module},
         64,
         "cannot read expected picture"},
        {"expected picture is no PNG",
         {"--expect-screenshot", "10ms:" + file("notpng.png"), module},
         64,
         "not a PNG picture"},
    };
    // Each case must end with its status, give a reason in exactly one line, and print only
    // printable text.
    for (const Case& c : cases) {
        if (c.name == std::string("module is unreadable") && rootReadsAll)
            continue; // permissions do not stop this user
        Args args = c.args;
        args.insert(args.begin(), "--headless");
        const Result r = simulate(args);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << "\n" << r.output;
        // Exactly one newline in the whole output means the complaint is a single line with
        // nothing else printed.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.name << "\n"
                                                                         << r.output;
        EXPECT_TRUE(printableText(r.output)) << c.name;
    }
}

// Every output path that cannot be written must be refused with status 73 before the module
// starts.
TEST_F(Cli, OutputPathsAreTriedBeforeTheRunStarts) {
    PROGRAM_OR_SKIP(module, "display", "display.app");
    fs::create_directories(dir_ / "folder");
    const std::string missing = file("no/such/folder/out");
    const struct {
        const char* option;
        std::string value;
    } cases[] = {
        {"--report", missing + ".json"},   {"--wav", missing + ".wav"},
        {"--frame-log", missing + ".txt"}, {"--screenshot", "10ms:" + missing + ".png"},
        {"--report", file("folder")},
    };
    for (const auto& c : cases) {
        const Result r = simulate({"--headless", c.option, c.value, module});
        EXPECT_EQ(r.status, 73) << c.option << "\n" << r.output;
        EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
        // A message containing "flushed 1" would mean the module had already run, so its absence
        // shows the check came first.
        EXPECT_EQ(r.output.find("flushed 1"), std::string::npos)
            << c.option << ": the module ran before the check\n"
            << r.output;
    }
    // The recording is the one that matters most: it needs a window.
    const sim_support::Outcome window = sim_support::Process(VANDRO_SIM)
                                            .args({"--record", missing + ".txt", "--until", "1s",
                                                   "--no-realtime", "--mute", module})
                                            .env("SDL_VIDEODRIVER", "dummy")
                                            .mergeErrors()
                                            .timeout(60)
                                            .run();
    EXPECT_EQ(window.status, 73) << window.out;
    EXPECT_NE(window.out.find("cannot write the recording"), std::string::npos) << window.out;
    EXPECT_EQ(window.out.find("flushed 1"), std::string::npos) << window.out;
}

TEST_F(Cli, ASignalEndsTheRunWithItsOutputsFinished) {
    // A module that keeps running until it is stopped is needed here, so the signal is what ends
    // the run.
    const fs::path game = GAME_MODULE;
    if (!fs::exists(game))
        GTEST_SKIP() << "build the console tree first";
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        const fs::path wav = dir_ / (name + ".wav");
        const fs::path report = dir_ / (name + ".json");
        const fs::path shot = dir_ / (name + ".png");
        // The signal comes 1.5 seconds after the start, in real-time mode. The screenshot is set
        // for 3600s, a time the run never reaches, to check that a pending screenshot is still
        // taken when the run stops.
        const sim_support::Outcome o =
            sim_support::Process(VANDRO_SIM)
                .args({"--headless", "--realtime", "--wav", wav.string(), "--report",
                       report.string(), "--screenshot", "3600s:" + shot.string(), game.string()})
                .signalAfter(1.5, signal)
                .mergeErrors()
                .timeout(60)
                .run();
        // Status 72 is for a run stopped by a signal, and the report must say so too.
        EXPECT_EQ(o.status, 72) << name << "\n" << o.out;
        EXPECT_NE(o.out.find("stopped by " + name), std::string::npos) << o.out;
        const sim_support::Report r = reportOf(report);
        EXPECT_EQ(r.text("exit_reason"), "stopped by signal") << name;
        EXPECT_GT(r.integer("virtual_time_us"), 0) << name;

        const std::string sound = sim_support::readFile(wav);
        ASSERT_GT(sound.size(), 44u) << name;
        // Reads the little-endian 32-bit value that starts at byte `at`.
        const auto word = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<unsigned char>(sound[at])) |
                   static_cast<uint32_t>(static_cast<unsigned char>(sound[at + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<unsigned char>(sound[at + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<unsigned char>(sound[at + 3])) << 24;
        };
        // Byte 40 of a 44-byte WAV header holds the data size. Matching it to the bytes after the
        // header shows that the header was finished when the run stopped.
        EXPECT_EQ(word(40), sound.size() - 44) << name << ": the header counts every sample";
        EXPECT_GT(fs::file_size(shot), 0u) << name << ": the pending screenshot is taken";
    }
}

// A headless run with no --until ends only this way.
TEST_F(Cli, ASignalStopsAHeadlessRunWithNoTimeLimit) {
    // With no --until, a spinning module would run forever; the SIGINT after 1.5 seconds is what
    // must end it.
    PROGRAM_OR_SKIP(module, "misbehave", "spin.app");
    const sim_support::Outcome o = sim_support::Process(VANDRO_SIM)
                                       .args({"--headless", "--report", file("r.json"), module})
                                       .signalAfter(1.5, SIGINT)
                                       .mergeErrors()
                                       .timeout(60)
                                       .run();
    // The 60-second timeout must not be what ended the run; the signal must have.
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(o.status, 72) << "signal " << o.signal << "\n" << o.out;
    EXPECT_EQ(reportOf(dir_ / "r.json").text("exit_reason"), "stopped by signal");
}

// With --result-status 0 the module's 42 is only printed and put in the report, and the exit
// status is 0.
TEST_F(Cli, TheModulesResultCanBeToldFromTheSimulatorsStatuses) {
    PROGRAM_OR_SKIP(module, "basics", "basics.app");
    Result r = simulate({"--headless", "--result-status", "0", "--report", file("r.json"), module});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the module returned 42"), std::string::npos) << r.output;
    EXPECT_EQ(reportOf(dir_ / "r.json").integer("result"), 42);

    PROGRAM_OR_SKIP(spin, "misbehave", "spin.app");
    // Option sets only how the module's own result maps; the time limit still ends the run with
    // 69.
    r = simulate({"--headless", "--result-status", "0", "--until", "50ms", spin});
    EXPECT_EQ(r.status, 69) << "the simulator's own endings keep their statuses\n" << r.output;
}

TEST_F(Cli, ScreenshotsByFrameAndComparedWithExpectedPictures) {
    PROGRAM_OR_SKIP(module, "display", "display.app");
    // Screenshots are asked for by frame number and by time, to compare frame 2 with the panel at
    // 40ms.
    Result r =
        simulate({"--headless", "--screenshot", "frame:2:" + file("f2.png"), "--screenshot",
                  "40ms:" + file("t40.png"), "--screenshot", "frame:3:" + file("f3.png"), module});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(sim_support::readFile(dir_ / "f2.png"), sim_support::readFile(dir_ / "t40.png"))
        << "frame 2 is on the panel at 40ms";
    EXPECT_NE(sim_support::readFile(dir_ / "f2.png"), sim_support::readFile(dir_ / "f3.png"));

    // Comparing the run with the pictures just saved must pass and must write no diff picture.
    r = simulate({"--headless", "--expect-screenshot", "frame:2:" + file("f2.png"),
                  "--expect-screenshot", "40ms:" + file("t40.png"), module});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "f2.diff.png"));

    // A picture that differs ends the run with 74. The diff and the actual picture are written
    // next to the expected one, named from its stem, such as f3.diff.png and f3.actual.png.
    r = simulate({"--headless", "--expect-screenshot", "frame:2:" + file("f3.png"), module});
    EXPECT_EQ(r.status, 74) << r.output;
    EXPECT_NE(r.output.find("differs from " + file("f3.png") + " in "), std::string::npos)
        << r.output;
    EXPECT_GT(fs::file_size(dir_ / "f3.diff.png"), 0u);
    EXPECT_EQ(sim_support::readFile(dir_ / "f3.actual.png"),
              sim_support::readFile(dir_ / "f2.png"));

    // Expecting a frame that the run never reaches fails with the same status, and the message
    // says it ended before that frame.
    r = simulate({"--headless", "--expect-screenshot", "frame:9:" + file("f2.png"), module});
    EXPECT_EQ(r.status, 74) << r.output;
    EXPECT_NE(r.output.find("before frame 9"), std::string::npos) << r.output;
}

TEST_F(Cli, TheWavStartsAtTimeZeroAndKeepsTheGaps) {
    PROGRAM_OR_SKIP(module, "sound", "sound.app");
    const Result r = simulate({"--headless", "--wav", file("out.wav"), module});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string wav = sim_support::readFile(dir_ / "out.wav");
    ASSERT_GT(wav.size(), 44u);
    std::vector<int16_t> left;
    // The loop starts after the header and takes only complete 4-byte frames, keeping the first
    // 16-bit sample of each as the left channel.
    for (size_t at = 44; at + 3 < wav.size(); at += 4)
        left.push_back(static_cast<int16_t>(static_cast<unsigned char>(wav[at]) |
                                            static_cast<unsigned char>(wav[at + 1]) << 8));
    // Five buffers of 800 samples counting up from n * 1000, at 8000 Hz.
    size_t sounding = 0;
    for (const int16_t v : left)
        sounding += v != 0;
    // Five buffers of 800 samples give 4000. The slack of 5 allows a sample whose value is 0, such
    // as the first one of buffer 0, to count as silent.
    EXPECT_GE(sounding, 4000u - 5) << "every buffer is there";
    // At 8000 Hz there are 8 samples per millisecond, so 8 * 200 is 200 ms of silence that must
    // sit in the file beyond the 4000 sounding samples.
    EXPECT_GT(left.size(), 4000u + 8 * 200) << "the underrun's gap is kept as silence";
}

// The window under SDL's dummy driver, with keys typed by the preloaded
// window_keys library at wall-clock times.
sim_support::Outcome typeAtTheWindow(const fs::path& dir, const std::string& keys,
                                     const Args& args) {
    // The run's working folder is `dir`, so screenshots saved under default names land where the
    // test looks for them. Each key entry is a wall-clock time in ms, then + for a press or - for
    // a release, then the key.
    return sim_support::Process(VANDRO_SIM)
        .args(args)
        .workDir(dir)
        .env("SDL_VIDEODRIVER", "dummy")
        .env("LD_PRELOAD", WINDOW_KEYS)
        .env("VANDRO_TEST_KEYS", keys)
        .mergeErrors()
        .timeout(60)
        .run();
}

// Left Ctrl is the pad's A: stopping with Ctrl+Q must not leave an A press at
// the end of the recording.
TEST_F(Cli, CtrlQLeavesNoAPressInTheRecording) {
    PROGRAM_OR_SKIP(module, "misbehave", "quit.app");
    const sim_support::Outcome o =
        typeAtTheWindow(dir_, "300:+Up 500:-Up 900:+Left_Ctrl 1400:+ctrl+Q",
                        {"--mute", "--record", file("keys.txt"), module});
    EXPECT_EQ(o.status, 72) << o.out;
    const std::string recording = sim_support::readFile(dir_ / "keys.txt");
    EXPECT_NE(recording.find(" UP\n"), std::string::npos) << recording;
    EXPECT_EQ(recording.find(" A"), std::string::npos) << recording;
}

TEST_F(Cli, WindowHotkeysPauseStepAndTakeScreenshots) {
    PROGRAM_OR_SKIP(module, "misbehave", "quit.app");
    // Paused from 300 ms to 1300 ms of wall time, then F6 steps one frame and
    // pauses again; F9 saves the panel while paused; F12 asks the module to
    // quit, which this one does (with 7).
    const sim_support::Outcome o =
        typeAtTheWindow(dir_,
                        "300:+F5 320:-F5 1300:+F5 1320:-F5 1500:+F6 1520:-F6 1700:+F9 1720:-F9 "
                        "1900:+F5 1920:-F5 2100:+F12 2120:-F12",
                        {"--mute", "--report", file("r.json"), module});
    // The quit module ends with 7 once F12 has asked it to quit.
    EXPECT_EQ(o.status, 7) << o.out;
    EXPECT_NE(o.out.find("screenshot saved to vandro-sim-"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("quit request was sent"), std::string::npos) << o.out;
    bool saved = false;
    // The F9 screenshot's file name is chosen by the simulator, so any file in the folder starting
    // with "vandro-sim-" counts.
    for (const auto& entry : fs::directory_iterator(dir_))
        saved = saved || entry.path().filename().string().rfind("vandro-sim-", 0) == 0;
    EXPECT_TRUE(saved);
    // Real-time pacing: the second of pause is wall time without virtual time.
    const sim_support::Report r = reportOf(dir_ / "r.json");
    // The F5 presses leave the run paused for over a second of the roughly 2.1 s before F12. In
    // virtual time the run therefore stays below 1.6 s, while a run that never paused would have
    // gone past 2 s.
    EXPECT_LT(r.integer("virtual_time_us"), 1'600'000) << o.out;
}

TEST_F(Cli, ABatchRunsEachScenarioAsIfItRanAlone) {
    PROGRAM_OR_SKIP(display, "display", "display.app");
    PROGRAM_OR_SKIP(basics, "basics", "basics.app");
    PROGRAM_OR_SKIP(null, "misbehave", "null.app");
    // A lone run gives the frame log that every display scenario in the batch must reproduce
    // exactly.
    ASSERT_EQ(simulate({"--headless", "--frame-log", file("alone.txt"), display}).status, 0);
    // Other modules in between put other code where display's was translated;
    // a faulting run and a bad line leave the next runs alone.
    std::ofstream(dir_ / "batch.txt")
        << "# one scenario a line\n"
        << "--frame-log " << file("first.txt") << " " << display << "\n"
        << "--log " << file("null.log") << " " << null << "\n"
        << "\n"
        << "--frame-log \"" << file("again.txt") << "\" " << display << "\n"
        << "--bogus " << display << "\n"
        << "--log " << file("basics.log") << " " << basics << "\n";
    const Result r = simulate({"--headless", "--batch", file("batch.txt")});
    EXPECT_EQ(r.status, 68) << "the first status that is not 0\n" << r.output;
    const std::string batch = file("batch.txt");
    for (const std::string& line :
         {batch + ":2: exit status 0", batch + ":3: exit status 68", batch + ":5: exit status 0",
          batch + ":6: exit status 64", batch + ":7: exit status 42"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    EXPECT_NE(r.output.find("unknown option '--bogus'"), std::string::npos) << r.output;

    const std::string alone = sim_support::readFile(dir_ / "alone.txt");
    EXPECT_FALSE(alone.empty());
    // Both display runs, before and after the faulting run and the bad line, must match the lone
    // run byte for byte.
    EXPECT_EQ(sim_support::readFile(dir_ / "first.txt"), alone);
    EXPECT_EQ(sim_support::readFile(dir_ / "again.txt"), alone);
    // The --log option of each scenario must get that scenario's own messages.
    EXPECT_NE(sim_support::readFile(dir_ / "null.log").find("read of 0x00000020"),
              std::string::npos);
    EXPECT_NE(sim_support::readFile(dir_ / "basics.log").find("path A:\\GAME\\basics.app"),
              std::string::npos);
}

// --date and --random-seed reach the devices; a date or seed that is none is
// a usage error, said in one line.
TEST_F(Cli, TheDateAndTheRandomSeedAreSettings) {
    PROGRAM_OR_SKIP(module, "devices", "devices.app");
    Result r = simulate({"--headless", "--date", "2030-06-01T19:00", "--random-seed", "99",
                         "--tick-start", "500", module});
    EXPECT_EQ(r.status, 0) << r.output;
    // The date, seed and tick start given here must show up exactly in what the devices module
    // prints.
    EXPECT_NE(r.output.find("clock 1906570800 0 500 10000\n"), std::string::npos) << r.output;
    // Everything from the "random" line onwards is kept, to show that a host seed gives different
    // output.
    const std::string seeded = r.output.substr(r.output.find("\nrandom "));
    r = simulate({"--headless", "--date", "host", "--random-seed", "host", module});
    EXPECT_EQ(r.status, 0) << r.output;
    const size_t clock = r.output.find("\nclock ");
    ASSERT_NE(clock, std::string::npos) << r.output;
    // A host date must lie after this fixed moment, and the host seed must change the random
    // output.
    EXPECT_GT(std::stoll(r.output.substr(clock + 7)), 1704067200) << "the host's clock is later";
    EXPECT_NE(r.output.substr(r.output.find("\nrandom ")), seeded);
    // A day that does not exist, a word, a date before 1970, a negative seed and a seed that is
    // not a number must each be a one-line usage error.
    for (const char* options : {"--date 2024-02-30", "--date yesterday", "--date 1969-12-31",
                                "--random-seed -1", "--random-seed lots"}) {
        Args args = words(options);
        args.insert(args.begin(), "--headless");
        args.push_back(module);
        r = simulate(args);
        EXPECT_EQ(r.status, 64) << options << "\n" << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}
