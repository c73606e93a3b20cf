/*
 * Reads paddles and ball back from a screenshot by scanning fixed column bands for white. Also
 * composes the splash and game frames the game should draw, from the splash picture, rendered
 * texts and the geometry constants.
 */
#include "game_screens.h"

#include <stdexcept>

namespace game_e2e {

Scene findScene(const Frame& frame) {
    // With the left paddle at x 5 and 15 wide, the field starts at x 20. The ball is sought in
    // columns 20 to 299, and the paddles in columns 0 to 19 and 300 to 319.
    const int fieldX = kLeftPaddleX + kPaddleWidth;
    Scene scene;
    scene.left = frame.whiteBounds({0, 0, fieldX, Frame::kHeight});
    scene.right = frame.whiteBounds({kRightPaddleX, 0, Frame::kWidth - kRightPaddleX, Frame::kHeight});
    scene.ball = frame.whiteSquare({fieldX, 0, kRightPaddleX - fieldX, Frame::kHeight}, kBallSize);
    return scene;
}

ExpectedScreens::ExpectedScreens(const std::filesystem::path& assets)
    : text_(assets / "Share-TechMono.ttf"), picture_(Frame::load(assets / "splash.png")) {
    // Checked here so that splash() can copy the picture without testing it.
    if (!picture_.valid())
        throw std::runtime_error("cannot read the splash picture in " + assets.string());
}

Frame ExpectedScreens::splash() const {
    Frame frame = picture_;
    const struct {
        int points;
        const char* text;
        int y;
    } lines[] = {
        {TextRenderer::kBig, "Simple Tromble Sample", 30},
        {TextRenderer::kSmall, "for Vandro-SDK", 80},
        {TextRenderer::kSmall, "Press A to start", 200},
    };
    for (const auto& line : lines) {
        const TextMask mask = text_.render(line.points, line.text);
        frame.drawText(mask, centred(mask.w), line.y);
    }
    return frame;
}

Frame ExpectedScreens::game(const GameScreen& screen) const {
    // The game screen starts from black, not from the splash picture.
    Frame frame = Frame::filled(Frame::kBlack);
    const TextMask score = text_.render(TextRenderer::kBig, screen.score);
    frame.drawText(score, centred(score.w), 5);
    frame.fill({kLeftPaddleX, screen.player1Y, kPaddleWidth, kPaddleHeight}, Frame::kWhite);
    frame.fill({kRightPaddleX, screen.player2Y, kPaddleWidth, kPaddleHeight}, Frame::kWhite);
    frame.fill(screen.ball, Frame::kWhite);
    if (screen.paused) {
        const TextMask pause = text_.render(TextRenderer::kSmall, "*** PAUSED ***");
        frame.drawText(pause, centred(pause.w), 90);
    }
    return frame;
}

} // namespace game_e2e
