// The game module with an asset missing beside it: without the splash
// picture it cannot start and ends at once; without the music it plays on,
// silently.
#include "game_module_fixture.h"
#include "sound.h"

namespace game_e2e {
namespace {

class GameAssets : public GameModuleTest {};

TEST_F(GameAssets, WithoutTheSplashPictureTheRunEndsWithResultZeroAndNoFrame) {
    SimRun s = sim();
    s.until(5.0).frameLog().screenshot(4.0, "last.png");
    const SimResult r = run(s, {"splash.png"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.report.integer("result"), 0);
    EXPECT_EQ(r.report.text("exit_reason"), "returned");
    EXPECT_LT(r.report.integer("virtual_time_us"), 500'000) << "ends after loading";
    EXPECT_EQ(r.report.integer("tasks_alive"), 0);
    EXPECT_EQ(r.report.integer("heap_blocks_held"), 0);
    // SDL shows and hides its cursor while the video mode is set, and
    // flushes the cleared screen for that; the game itself draws nothing.
    expectFrame(r, "last.png", Frame::filled(Frame::kBlack));
    EXPECT_LE(r.report.integer("frames_flushed"), 2);
}

TEST_F(GameAssets, WithoutTheMusicTheGamePlaysSilently) {
    // A game with a missed ball (no bounce), back to the splash and out.
    SimRun s = sim();
    s.input(InputPlan().press(0.5, "A").press(5.0, "SELECT").press(5.5, "SELECT"))
        .wav()
        .until(10.0)
        .screenshot(0.4, "splash.png")
        .screenshot(4.9, "game.png");
    const SimResult r = run(s, {"music.ogg"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.report.integer("result"), 0);
    EXPECT_EQ(r.report.integer("tasks_alive"), 0);
    EXPECT_EQ(r.report.integer("heap_blocks_held"), 0);
    EXPECT_EQ(r.report.integer("audio_underruns"), 0);

    expectFrame(r, "splash.png", screens().splash());
    const Scene scene = findScene(shot(r, "game.png"));
    EXPECT_EQ(scene.ball, kBallAtCentre) << "waiting again after the point";

    const Sound wav = Sound::loadWav(r.file("sound.wav"));
    EXPECT_GT(wav.frames(), wav.at(5.0)) << "the sound device played all along";
    EXPECT_EQ(wav.firstSound(), wav.frames()) << "sound without music.ogg";
}

} // namespace
} // namespace game_e2e
