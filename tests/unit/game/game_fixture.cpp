/*
 * Sets up the two fixtures. MainFixture only clears module state and gives quitGame to the fake
 * media as its runaway hook, so the real main can run from scratch. LoadedGame runs init and
 * gameLoadGame itself, then drives gameUpdate one step at a time. At teardown both expect the fake
 * media to have recorded no faults, and LoadedGame also unloads, cleans up and expects nothing
 * left live.
 */
#include "game_fixture.h"

#include "game.h"
#include "graphics.h"
#include "main.h"
#include "vandro_sound.h"

void resetProgramState() {
    SDLIsInit = TTFIsInit = IMGIsInit = MIXIsInit = MIXIsOpen = false;
    quit = false;
    screen = nullptr;
    paused = false;
    vandroSoundVolume = 0;
}

void MainFixture::SetUp() {
    resetProgramState();
    media.onRunaway(quitGame);
}

void MainFixture::TearDown() {
    EXPECT_EQ(media.faults(), std::vector<std::string>{});
}

int MainFixture::runMain() {
    char name[] = "tromble";
    char* argv[] = {name, nullptr};
    return trombleMain(1, argv);
}

void LoadedGame::SetUp() {
    resetProgramState();
    ASSERT_TRUE(init());
    // Every control starts released and unchanged, so a press in the first step reads as a new
    // press.
    for (ControlState& s : controlState) {
        s = ControlState{false, false};
    }
    ASSERT_TRUE(gameLoadGame());
}

void LoadedGame::TearDown() {
    gameUnloadGame();
    cleanup();
    EXPECT_EQ(media.ledger.live(), std::vector<std::string>{});
    EXPECT_EQ(media.faults(), std::vector<std::string>{});
}

void LoadedGame::step(const std::vector<Control>& down, const std::vector<Control>& up) {
    for (ControlState& s : controlState) {
        // Flags are cleared first so that a control pressed in an earlier step reads as held in
        // this one, not as pressed again.
        s.changed = false;
    }
    for (Control c : down) {
        controlSetPressed(c, true);
    }
    for (Control c : up) {
        controlSetPressed(c, false);
    }
    gameUpdate();
}

void LoadedGame::startGame() {
    step({CONTROL_A});
    ASSERT_EQ(state, STATE_GAME);
}

std::string LoadedGame::scoreText() const {
    std::string label = media.ledger.labelOf(textScore);
    // A rfind at position 0 is a starts-with test; a label without the prefix is returned as it
    // is.
    return label.rfind("text:", 0) == 0 ? label.substr(5) : label;
}
