// vandro-sim's wait for gdb: a signal ends it like any run, with the usual
// status and report; a port that cannot be served is refused with the
// system's reason.
#include <gtest/gtest.h>

#include <sim_support/gdb_remote.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

namespace {

// Runs the simulator once per signal, waiting for gdb on a free port that nothing ever connects
// to, so a signal sent after half a second lands during the wait itself.
TEST(GdbWait, ASignalEndsTheWaitPromptlyWithTheUsualStatus) {
    for (const int signal : {SIGTERM, SIGINT}) {
        // Both runs share one report path; each run's report is loaded before the next run writes
        // it again.
        const std::string report = std::string(WORK_DIR) + "/gdb_wait.json";
        const sim_support::Outcome sim =
            sim_support::Process(SIMULATOR)
                .args({"--headless", "--mute", "--report", report, "--gdb",
                       std::to_string(sim_support::freeLoopbackPort()),
                       std::string(GAME_DIR) + "/tromble.app"})
                .signalAfter(0.5, signal)
                .timeout(30)
                .run();
        EXPECT_FALSE(sim.timedOut) << "the wait ignored signal " << signal;
        EXPECT_EQ(sim.status, 72) << sim.err;
        // The 30-second timeout alone would also end the run, so staying under 5 seconds shows
        // that the signal, not the timeout, ended the wait.
        EXPECT_LT(sim.seconds, 5) << "the wait went on after signal " << signal;
        EXPECT_NE(sim.err.find("waiting for gdb"), std::string::npos) << sim.err;
        // The report must record the signal as the reason too, not just the exit status.
        EXPECT_EQ(sim_support::Report::load(report).text("exit_reason"), "stopped by signal");
    }
}

// Here gdb does connect, so the run is past its wait, but no continue is ever sent; only the
// SIGTERM after 2 seconds can end it.
TEST(GdbWait, ASignalEndsARunThatGdbHolds) {
    const int port = sim_support::freeLoopbackPort();
    sim_support::Outcome sim;
    std::thread simulator([&] {
        sim = sim_support::Process(SIMULATOR)
                  .args({"--headless", "--mute", "--gdb", std::to_string(port),
                         std::string(GAME_DIR) + "/tromble.app"})
                  .signalAfter(2, SIGTERM)
                  .timeout(30)
                  .run();
    });
    sim_support::GdbRemote gdb(port);
    ASSERT_TRUE(gdb.connected());
    // A reply to "?" that begins with T05 is a stop by trap, showing the module is held before it
    // runs.
    EXPECT_EQ(gdb.request("?").rfind("T05", 0), 0u) << "held at the start";
    simulator.join(); // gdb sends nothing more: the module stays held until the signal
    EXPECT_FALSE(sim.timedOut);
    EXPECT_EQ(sim.status, 72) << sim.err;
    EXPECT_LT(sim.seconds, 10) << sim.err;
}

TEST(GdbWait, ABusyPortSaysWhy) {
    // A port this process listens on.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, so bind lets the system pick a free loopback port, which getsockname
    // then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening keeps the port taken while the simulator tries to serve gdb on it.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    const sim_support::Outcome sim =
        sim_support::Process(SIMULATOR)
            .args({"--headless", "--gdb", port, std::string(GAME_DIR) + "/tromble.app"})
            .timeout(30)
            .run();
    ::close(listener);
    EXPECT_EQ(sim.status, 73) << sim.err;
    // The message must carry the system's own reason for the failed bind, after the address and
    // port.
    EXPECT_NE(sim.err.find("cannot serve gdb on 127.0.0.1:" + port + ": Address already in use"),
              std::string::npos)
        << sim.err;
}

} // namespace
