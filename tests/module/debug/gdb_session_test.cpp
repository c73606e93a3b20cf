// gdb-multiarch drives the game through vandro-sim's GDB stub, in batch mode,
// as a module developer would: break in the game, read a variable, see the
// tasks as threads, step, and continue to the module's end.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/gdb_remote.h>
#include <sim_support/process.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string write(const std::string& name, const std::string& text) {
    const std::string path = std::string(WORK_DIR) + "/" + name;
    std::ofstream(path) << text;
    return path;
}

TEST(GdbSession, BreaksReadsStepsAndRunsTheGameToItsEnd) {
    if (std::string(GDB).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "gdb-multiarch is not installed";
    const std::string port = std::to_string(sim_support::freeLoopbackPort());
    const std::string input = write("gdb_quit.txt", "1s SELECT\n1.2s -\n"); // ends the game
    const std::string commands = write("gdb_commands.txt",
                                       "set pagination off\n"
                                       "set confirm off\n"
                                       "set tcp connect-timeout 30\n"
                                       "target remote 127.0.0.1:" + port + "\n"
                                       "break gameUpdate\n"
                                       "continue\n"
                                       "bt\n"
                                       "print quit\n"
                                       "info threads\n"
                                       "next\n"
                                       "stepi\n"
                                       "info registers pc\n"
                                       "delete\n"
                                       "continue\n");

    sim_support::Outcome sim;
    std::thread simulator([&] {
        sim = sim_support::Process(SIMULATOR)
                  .args({"--headless", "--mute", "--until", "20s", "--input", input, "--gdb", port,
                         std::string(GAME_DIR) + "/tromble.app"})
                  .timeout(120)
                  .run();
    });
    const sim_support::Outcome gdb = sim_support::Process(GDB)
                                         .args({"-nx", "-batch", "-x", commands,
                                                std::string(GAME_DIR) + "/tromble.app.debug"})
                                         .mergeErrors()
                                         .timeout(120)
                                         .run();
    simulator.join();
    const std::string& out = gdb.out;
    EXPECT_NE(out.find("Breakpoint 1, gameUpdate"), std::string::npos) << out;
    EXPECT_NE(out.find(" main (argc="), std::string::npos) << "a backtrace through main:\n" << out;
    EXPECT_NE(out.find("$1 = false"), std::string::npos) << out;
    // The tasks as threads: the game's main task and the sound engine's two.
    EXPECT_NE(out.find("priority 10, entry AppMain"), std::string::npos) << out;
    EXPECT_NE(out.find("priority 6, entry _vandroSoundUpdate"), std::string::npos) << out;
    // `next` goes on to the function's next line, `stepi` one instruction further.
    EXPECT_NE(out.find("\n136\t"), std::string::npos) << out;
    EXPECT_NE(out.find("<gameUpdate()+"), std::string::npos) << out;
    EXPECT_NE(out.find("exited normally"), std::string::npos) << out;
    EXPECT_EQ(sim.status, 0) << sim.err;
}

// The line of the game's source file that holds `text`.
int gameLine(const std::string& file, const std::string& text) {
    std::ifstream source(std::string(GAME_SOURCE_DIR) + "/" + file);
    int number = 0;
    for (std::string line; std::getline(source, line);) {
        ++number;
        if (line.find(text) != std::string::npos)
            return number;
    }
    return -1;
}

// A watchpoint stops in the function that wrote, at the write, with the old
// and the new value; a task's backtrace ends at its entry function, where
// the firmware started it, without gdb taking the firmware for a bad stack.
TEST(GdbSession, AWatchpointStopsAtTheWriteAndBacktracesEndAtTheEntry) {
    if (std::string(GDB).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "gdb-multiarch is not installed";
    const std::string port = std::to_string(sim_support::freeLoopbackPort());
    // A starts a game, SELECT twice ends it.
    const std::string input =
        write("gdb_watch.txt", "0.5s A\n0.6s -\n1.5s SELECT\n1.6s -\n2s SELECT\n2.2s -\n");
    const std::string commands = write("gdb_watch_commands.txt",
                                       "set pagination off\n"
                                       "set confirm off\n"
                                       "set tcp connect-timeout 30\n"
                                       "target remote 127.0.0.1:" + port + "\n"
                                       "watch player1Y\n"
                                       "continue\n"
                                       "info registers pc\n"
                                       "delete\n"
                                       "rwatch state\n"
                                       "continue\n"
                                       "delete\n"
                                       "thread apply all bt\n"
                                       "continue\n");
    sim_support::Outcome sim;
    std::thread simulator([&] {
        sim = sim_support::Process(SIMULATOR)
                  .args({"--headless", "--mute", "--until", "20s", "--input", input, "--gdb", port,
                         std::string(GAME_DIR) + "/tromble.app"})
                  .timeout(120)
                  .run();
    });
    const sim_support::Outcome gdb = sim_support::Process(GDB)
                                         .args({"-nx", "-batch", "-x", commands,
                                                std::string(GAME_DIR) + "/tromble.app.debug"})
                                         .mergeErrors()
                                         .timeout(120)
                                         .run();
    simulator.join();
    const std::string& out = gdb.out;
    EXPECT_NE(out.find("Hardware watchpoint 1: player1Y"), std::string::npos) << out;
    EXPECT_NE(out.find("Old value = 0\nNew value = 95"), std::string::npos) << out;
    // The first write, as the game loads. gdb steps the store itself: it
    // shows the line of the write or the next.
    const int line = gameLine("game.cpp", "player1Y = paddleStartY;");
    ASSERT_GT(line, 0);
    const bool atWrite = out.find("gameLoadGame () at ") != std::string::npos &&
                         (out.find("game.cpp:" + std::to_string(line) + "\n") != std::string::npos ||
                          out.find("game.cpp:" + std::to_string(line + 1) + "\n") !=
                              std::string::npos);
    EXPECT_TRUE(atWrite) << "line " << line << ":\n" << out;
    EXPECT_NE(out.find("<gameLoadGame()+"), std::string::npos) << out;
    // A read watchpoint: the game's state is read first by its update.
    EXPECT_NE(out.find("Hardware read watchpoint 2: state\n\nValue = STATE_SPLASH"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("gameUpdate () at "), std::string::npos) << out;
    // The sound engine's update task, from its wait down to its entry.
    EXPECT_NE(out.find("_vandroSoundUpdate"), std::string::npos) << out;
    EXPECT_NE(out.find("in firmware_task_return ()"), std::string::npos) << out;
    EXPECT_EQ(out.find("corrupt stack"), std::string::npos) << out;
    EXPECT_EQ(out.find("Backtrace stopped"), std::string::npos) << out;
    EXPECT_NE(out.find("exited normally"), std::string::npos) << out;
    EXPECT_EQ(sim.status, 0) << sim.err;
}

TEST(GdbSession, AnInterruptStopsTheRunningGameWithItsTasksAsThreads) {
    const int port = sim_support::freeLoopbackPort();
    sim_support::Outcome sim;
    std::thread simulator([&] {
        sim = sim_support::Process(SIMULATOR)
                  .args({"--headless", "--mute", "--until", "600s", "--gdb", std::to_string(port),
                         std::string(GAME_DIR) + "/tromble.app"})
                  .timeout(120)
                  .run();
    });
    sim_support::GdbRemote gdb(port);
    ASSERT_TRUE(gdb.connected());
    EXPECT_EQ(gdb.request("?"), "T05thread:b;") << "stopped at the start, in AppMain's task";
    gdb.sendPacket("vCont;c");
    usleep(300000);
    gdb.sendRaw("\x03");
    const std::string stop = gdb.reply();
    EXPECT_EQ(stop.rfind("T02thread:", 0), 0u) << stop;
    // AppMain's task and the sound engine's two, by priority + 1.
    EXPECT_EQ(gdb.request("qfThreadInfo"), "m6,7,b");
    const std::string registers = gdb.request("g");
    ASSERT_EQ(registers.size(), 17u * 8) << registers;

    // A write watchpoint on the panel's framebuffer (documented at
    // 0x10100000), which every draw pass of the game's task clears: a word
    // that is certainly written, wherever the interrupt found the task.
    EXPECT_EQ(gdb.request("Hgb"), "OK");
    const std::string mainTask = gdb.request("g");
    ASSERT_EQ(mainTask.size(), 17u * 8) << mainTask;
    char watch[32];
    std::snprintf(watch, sizeof watch, "%x,4", 0x10100000u + 4 * 320 * 120);
    EXPECT_EQ(gdb.request(std::string("Z2,") + watch), "OK");
    const std::string hit = gdb.request("vCont;c");
    EXPECT_EQ(hit.rfind("T05", 0), 0u) << hit << " after " << stop << " watching " << watch;
    EXPECT_NE(hit.find(std::string("watch:") + std::string(watch).substr(0, std::string(watch).find(','))),
              std::string::npos)
        << hit;
    EXPECT_EQ(gdb.request(std::string("z2,") + watch), "OK");
    gdb.request("k");
    simulator.join();
    EXPECT_EQ(sim.status, 72) << sim.err; // stopped, not ended by the time limit
}

} // namespace
