// The game's two screens: what a screenshot shows of them (paddles and ball
// found by scanning for white), and the frames the game should draw,
// composed here from the splash picture and the texts.
#pragma once

#include "frame.h"
#include "text_renderer.h"

#include <filesystem>
#include <optional>
#include <string>

namespace game_e2e {

// The game's geometry.
constexpr int kPaddleWidth = 15;
constexpr int kPaddleHeight = 50;
constexpr int kLeftPaddleX = 5;
constexpr int kRightPaddleX = 300;
constexpr int kPaddleStart = 95;
constexpr int kPaddleLowest = 190;
constexpr int kBallSize = 10;
constexpr Box kBallAtCentre{155, 115, kBallSize, kBallSize};

struct Scene {
    std::optional<Box> left, right, ball;
};

// The paddles are the white in their columns; the ball, the white square
// between them. A ball inside a paddle's columns is not looked for.
Scene findScene(const Frame& frame);

struct GameScreen {
    std::string score = "0 | 0";
    int player1Y = kPaddleStart;
    int player2Y = kPaddleStart;
    Box ball = kBallAtCentre;
    bool paused = false;
};

class ExpectedScreens {
  public:
    explicit ExpectedScreens(const std::filesystem::path& assets); // throws on failure

    Frame splash() const;
    Frame game(const GameScreen& screen) const;

  private:
    TextRenderer text_;
    Frame picture_;
};

} // namespace game_e2e
