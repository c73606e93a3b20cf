// The game module's sound on the simulated console, from the simulator's WAV
// capture: the music with its loop, the bounce, and the system volume that L
// and R step.
#include "game_module_fixture.h"
#include "sound.h"

#include <cstdio>
#include <sstream>

namespace game_e2e {
namespace {

// The game plays its music at half of SDL_mixer's full volume.
constexpr int kMusicVolume = 64;
constexpr int kMixerFull = 128;

class GameSound : public GameModuleTest {};

TEST_F(GameSound, MusicPlaysFromLoadingAndLoops) {
    const Sound music = Sound::decodeOgg(assets() / "music.ogg").scaled(kMusicVolume, kMixerFull);
    ASSERT_GT(music.frames(), size_t(music.rate()) * 5);
    const size_t loop = music.frames();

    SimRun s = sim();
    s.wav().until(1.0 + loop / double(music.rate()) + 3.0);
    const SimResult r = run(s);
    ASSERT_EQ(r.status, kStill) << describe(r);
    EXPECT_EQ(r.report.integer("audio_underruns"), 0);
    const Sound wav = Sound::loadWav(r.file("sound.wav"));
    ASSERT_EQ(wav.rate(), 44100);

    // Where the music begins in the capture: near its first sound, which
    // comes no later than loading (about 0.13 s).
    const long first = static_cast<long>(wav.firstSound());
    ASSERT_LT(first, static_cast<long>(wav.at(0.3))) << "no sound after loading";
    const size_t into = wav.at(0.5), search = wav.at(0.5), window = wav.at(2.0);
    const Match start = bestMatch(wav, first + into, music, into, music.at(0.1), search);
    const long begins = first - start.lag;
    EXPECT_GT(correlation(wav, begins + into, music, into, window), 0.99)
        << "the capture is not the music (Tremor against libvorbis)";
    EXPECT_GT(wav.rms(begins + into, window), 1000.0) << "the music is far too quiet";

    // One loop later the music starts over, without a gap or a seam.
    const Match again = bestMatch(wav, begins + loop + into, music, into, music.at(0.05), search);
    EXPECT_EQ(again.lag, 0) << "frames gained or lost at the loop point";
    EXPECT_GT(correlation(wav, begins + loop + into, music, into, window), 0.99)
        << "the music does not start over";
}

TEST_F(GameSound, TheBounceSoundsWhenTheBallMeetsAPaddle) {
    // A first run shows which way the ball leaves the centre (the same in
    // every run with the same start), and where it meets the paddles' side:
    // at y 20 going up, at y 210 going down. A second run moves that paddle
    // to the top or the bottom to meet the ball. The two captures are the
    // same up to the bounce: their difference is the bounce alone.
    const double look = 3.7;
    SimRun missRun = sim("miss");
    missRun.input(InputPlan().press(kPressA, "A")).wav().until(4.6).screenshot(look, "moving.png");
    const SimResult miss = run(missRun, {}, "miss");
    ASSERT_EQ(miss.status, kStill) << describe(miss);
    const Scene moving = findScene(shot(miss, "moving.png"));
    ASSERT_TRUE(moving.ball);
    const bool left = moving.ball->x < kBallAtCentre.x, up = moving.ball->y < kBallAtCentre.y;
    const int distance = std::abs(moving.ball->x - kBallAtCentre.x);
    // 135 pixels from the centre to a paddle's face, 180 pixels a second.
    const double meets = look + (135 - distance) / 180.0;

    const char* button = left ? (up ? "UP" : "DOWN") : (up ? "X" : "B");
    SimRun hitRun = sim("hit");
    hitRun.input(InputPlan().press(kPressA, "A").press(1.0, button, 1.0))
        .wav()
        .until(4.6)
        .screenshot(meets + 0.15, "bounced.png");
    const SimResult hit = run(hitRun, {}, "hit");
    ASSERT_EQ(hit.status, kStill) << describe(hit);
    const Scene bounced = findScene(shot(hit, "bounced.png"));
    ASSERT_TRUE(bounced.ball);
    // Turned back at the paddle: 0.15 s later it is 27 pixels on its way back.
    EXPECT_EQ(bounced.ball->x < kBallAtCentre.x, left);
    EXPECT_NEAR(std::abs(bounced.ball->x - kBallAtCentre.x), 135 - 27, 8) << "no turn at the paddle";

    const Sound difference = Sound::loadWav(hit.file("sound.wav"))
                                 .minus(Sound::loadWav(miss.file("sound.wav")));
    ASSERT_GT(difference.frames(), difference.at(4.0));
    const size_t sounds = difference.firstSound();
    ASSERT_LT(sounds, difference.frames()) << "the two runs sound the same: no bounce";
    // The capture starts with the first buffer played, about 40 ms in; the
    // sound engine's buffers delay what is mixed by up to 5 x 23 ms.
    const double heard = sounds / double(difference.rate());
    EXPECT_GT(heard, meets - 0.1) << "a sound before the ball met the paddle";
    EXPECT_LT(heard, meets + 0.2) << "the bounce came late";

    const Sound bounce = Sound::loadWav(assets() / "bounce.wav");
    ASSERT_GT(bounce.frames(), 0u);
    EXPECT_GT(correlation(difference, sounds, bounce, bounce.firstSound(), bounce.frames() / 2),
              0.99)
        << "what the hit added is not the bounce sound";
    const size_t length = bounce.frames();
    const double at880 = tonePower(difference, sounds, length, 880);
    for (double other : {440.0, 660.0, 1320.0, 1760.0})
        EXPECT_GT(at880, 10 * tonePower(difference, sounds, length, other)) << other << " Hz";
}

// The system volumes the module applied, in order, from vandro-sim's trace
// of firmware calls.
std::vector<int> volumesApplied(const std::string& log) {
    std::vector<int> volumes;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("SYSSetVolume(");
        unsigned value = 0;
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "SYSSetVolume(%u", &value) == 1)
            volumes.push_back(static_cast<int>(value));
    }
    return volumes;
}

TEST_F(GameSound, LAndRStepTheSystemVolume) {
    // The volume starts at the top, 30. L and R step it on the splash as in
    // the game; each press reaches SYSSetVolume, also when the volume is at an
    // end and does not change. 30 presses of L silence the sound; one R
    // brings it back, quietly.
    struct Press {
        const char* button;
        int count;
    };
    const Press presses[] = {{"L", 3}, {"R", 1}, {"A", 1}, {"R", 3}, {"L", 31}, {"R", 1}};
    const double every = 0.12, hold = 0.06;
    InputPlan plan;
    std::vector<int> expected;
    int volume = 30;
    double t = kPressA;
    double silentFrom = 0, silentTo = 0;
    for (const Press& p : presses) {
        for (int i = 0; i < p.count; ++i, t += every) {
            plan.press(t, p.button, hold);
            if (std::string(p.button) == "A")
                continue;
            volume = std::clamp(volume + (std::string(p.button) == "R" ? 1 : -1), 0, 30);
            expected.push_back(volume);
            if (volume == 0 && silentFrom == 0)
                silentFrom = t + 0.3;
            if (volume == 1 && silentFrom != 0)
                silentTo = t;
        }
    }
    SimRun s = sim();
    s.input(plan).wav().option("--trace").until(t + 0.5);
    const SimResult r = run(s);
    ASSERT_EQ(r.status, kStill) << describe(r);
    EXPECT_EQ(volumesApplied(r.log), expected);

    const Sound wav = Sound::loadWav(r.file("sound.wav"));
    ASSERT_GT(wav.frames(), wav.at(t));
    EXPECT_GT(wav.rms(wav.at(0.2), wav.at(0.3)), 1000.0) << "loud at first";
    const size_t back = wav.firstSound(wav.at(silentFrom));
    EXPECT_GE(back, wav.at(silentTo)) << "sound at volume 0";
    EXPECT_LE(back, wav.at(silentTo + 0.15)) << "not heard again at volume 1";
}

} // namespace
} // namespace game_e2e
