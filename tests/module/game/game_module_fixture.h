// The fixture of the game module's end-to-end tests: each test runs the
// module headless in vandro-sim, on its own copy of the module folder, in a
// folder of its own under the build tree.
#pragma once

#include "frame.h"
#include "game_screens.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace game_e2e {

// The splash is up well before this (loading takes about 0.13 s), and the
// port's start-up lock on the buttons has run out.
constexpr double kPressA = 0.5;
constexpr int kStill = 69; // vandro-sim's status when --until ends a run

class GameModuleTest : public ::testing::Test {
  protected:
    // A headless run of this test's copy of the module; `name` tells several
    // runs of one test apart.
    SimRun sim(const std::string& name = "run") const;
    // Copies the module folder (without the files named) and runs it.
    SimResult run(const SimRun& sim, const std::vector<std::string>& without = {},
                  const std::string& name = "run") const;

    // A screenshot of the run; fails the test when it is missing.
    Frame shot(const SimResult& result, const std::string& name) const;
    // Compares two frames pixel by pixel; on a difference it saves the
    // expected frame beside the screenshot, as NAME.expected.png.
    void expectFrame(const SimResult& result, const std::string& name,
                     const Frame& expected) const;
    ExpectedScreens& screens();

    std::filesystem::path assets() const;
    std::filesystem::path testDir() const;

  private:
    std::unique_ptr<ExpectedScreens> screens_;
};

// Describes a finished run for failure messages: status, report, log tail.
std::string describe(const SimResult& result);

} // namespace game_e2e
