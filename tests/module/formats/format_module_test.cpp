// Runs format_check in the simulator, headless: a module linked with PNG as
// its only image format and MOD as its only tracker format still initialises
// both, loads PNG, MOD and Ogg, and refuses a GIF.
#include <gtest/gtest.h>

#include <sim_support/process.h>

#include <sstream>
#include <string>

namespace {

TEST(TrimmedFormatsTest, WhatTheGameUsesStillLoadsAndTheRestIsRefused) {
    sim_support::Process sim(SIMULATOR);
    sim.args({"--headless", "--mute", "--until", "30s", MODULE}).mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    for (const char* name : {"Mix_Init", "MOD", "Ogg", "IMG_Init", "PNG", "GIF refused",
                             "GIF loader refuses"}) {
        const std::string prefix = std::string("formats: ") + name + " ";
        std::string verdict = "no report";
        std::istringstream lines(outcome.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(prefix, 0) == 0)
                verdict = line.substr(prefix.size());
        EXPECT_EQ(verdict, "ok") << name << "\n" << outcome.out;
    }
}

} // namespace
