// Fixtures for tests that run the game's modules over the fake media.
#pragma once

#include "controls.h"
#include "fake_media.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The game's entry, renamed when main.cpp is compiled for these tests.
int trombleMain(int argc, char* argv[]);

// Puts the program's module state back to how a fresh process starts, so that
// each test can run start-up and the main loop again.
void resetProgramState();

// Runs the real main; a loop that never ends is stopped and reported.
class MainFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    int runMain();

    fake::FakeMedia media;
};

// Start-up and loading done: the splash screen, ready for update steps.
class LoadedGame : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // One update step as the main loop runs it: changed flags cleared, the
    // key events applied, then gameUpdate.
    void step(const std::vector<Control>& down = {}, const std::vector<Control>& up = {});
    void release(Control control) { step({}, {control}); }
    void startGame();
    // The text the score surface was rendered from, or "null".
    std::string scoreText() const;

    fake::FakeMedia media;
};
