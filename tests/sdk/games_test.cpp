// Games from Debian's archive, written by others for desktops, built unchanged
// through the installed SDK with only a build file of ours, and played
// headless with a scripted input: each must reach its game screen, keep
// drawing, and neither fault nor end.
#include "installed_sdk.h"
#include "outside_project.h"

#include <frame.h>
#include <sim_support/files.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sdk_test::describe;
using sdk_test::kSdk;
using sdk_test::OutsideProject;

namespace {

const fs::path kSources = GAMES_SOURCES;
const fs::path kBuildFiles = GAMES_BUILD_FILES;

// A moment of play to capture, and what the picture must show then.
struct Shot {
    std::string time; // virtual time, as vandro-sim takes it
    int minColours;   // distinct colours at least: a picture, not a blank panel
};

struct Game {
    std::string name;     // Debian's source package, and the module's name
    std::string tree;     // the unpacked source tree under kSources
    std::string keys;     // the input script, one "TIME BUTTONS" a line
    std::vector<Shot> shots;
    // The player's own settings: files written into the module's folder,
    // which is the player's home, before the run.
    std::vector<std::pair<std::string, std::string>> settings = {};
};

void PrintTo(const Game& game, std::ostream* out) { *out << game.name; }

// Distinct colours of a picture.
size_t colours(const game_e2e::Frame& frame) {
    std::set<uint32_t> seen;
    for (int y = 0; y < game_e2e::Frame::kHeight; ++y)
        for (int x = 0; x < game_e2e::Frame::kWidth; ++x)
            seen.insert(frame.at(x, y));
    return seen.size();
}

class DebianGame : public ::testing::TestWithParam<Game> {};

TEST_P(DebianGame, BuildsUnchangedAndPlays) {
    const Game& game = GetParam();
    ASSERT_TRUE(fs::is_directory(kSources / game.tree))
        << "the console build did not fetch " << game.tree;
    OutsideProject project(game.name);
    project.copyFolder(kSources / game.tree);
    project.copyFile(kBuildFiles / game.name / "CMakeLists.txt", "CMakeLists.txt");
    std::ofstream(project.dir() / "play.keys") << game.keys;

    const sim_support::Outcome configured = project.configure(kSdk);
    ASSERT_EQ(configured.status, 0) << "configure: " << describe(configured);
    const sim_support::Outcome built = project.build();
    ASSERT_EQ(built.status, 0) << "build: " << describe(built);

    for (const auto& [file, text] : game.settings)
        std::ofstream(project.buildDir() / file) << text;

    std::vector<std::string> options = {"--input", (project.dir() / "play.keys").string(),
                                        "--until", game.shots.back().time};
    std::vector<fs::path> pictures;
    for (const Shot& shot : game.shots) {
        pictures.push_back(project.dir() / ("shot-" + shot.time + ".png"));
        options.push_back("--screenshot");
        options.push_back(shot.time + ":" + pictures.back().string());
    }
    const sim_support::Outcome run = project.run(kSdk, game.name + ".app", options);
    // 69: still playing when the last picture was taken, as asked.
    EXPECT_EQ(run.status, 69) << describe(run);

    std::vector<game_e2e::Frame> frames;
    for (size_t i = 0; i < game.shots.size(); ++i) {
        frames.push_back(game_e2e::Frame::load(pictures[i]));
        ASSERT_TRUE(frames.back().valid()) << "no picture at " << game.shots[i].time;
        EXPECT_GE(colours(frames.back()), static_cast<size_t>(game.shots[i].minColours))
            << game.name << " at " << game.shots[i].time << ": " << pictures[i];
    }
    // Play moves: no two pictures in a row are the same.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i - 1], frames[i])
            << game.name << ": the picture at " << game.shots[i].time << " is the one at "
            << game.shots[i - 1].time;
    if (::testing::Test::HasFailure())
        project.keep();
}

// Each script starts a game through the game's own menus with the buttons
// (START is Return, X is Space, A is Left Ctrl), then plays; the pictures are
// taken while it plays.
const Game kGames[] = {
    // 640x480 at 8 bits with a palette, scaled 2:1; the map takes a while to
    // make, then the player walks.
    {"meritous", "meritous-1.5-1.1", "8s X\n9s -\n30s RIGHT\n34s UP\n38s LEFT\n42s DOWN\n46s -\n",
     {{"25s", 8}, {"35s", 8}, {"45s", 8}}},
    // 320x200 in the screen's own depth, centred; its ship moves and fires.
    {"dd2", "dd2-0.2.2-4", "3s START\n4s -\n6s START\n7s -\n9s START\n10s -\n12s LEFT A\n15s RIGHT A\n18s -\n",
     {{"8s", 8}, {"11s", 8}, {"14s", 8}}},
    // 640x480 at 16 bits; the buckets follow the bombs.
    {"madbomber", "madbomber-0.2.5-9", "3s START\n4s -\n6s START\n7s -\n9s LEFT\n12s RIGHT\n15s -\n",
     {{"8s", 8}, {"11s", 8}, {"14s", 8}}},
    // C++ with streams and containers, 640x480 at 24 bits, double-buffered.
    {"alienblaster", "alienblaster-1.1.0-11",
     "3s START\n4s -\n6s START\n7s -\n9s START\n10s -\n12s LEFT A\n15s RIGHT A\n18s -\n",
     {{"5s", 8}, {"8s", 8}, {"11s", 8}, {"14s", 8}}},
    // 640x480 at 16 bits; lists its image folder and keeps its state in its
    // user's home folder.
    {"abe", "abe-1.1+dfsg-5", "4s START\n4.5s -\n7s START\n7.5s -\n10s RIGHT\n13s LEFT A\n16s -\n",
     {{"9s", 8}, {"12s", 8}, {"15s", 8}}},
    // C++, a 640x480 game in a 648x488 window, scaled to the nearest pixel.
    // Its sound effects are synthesised at start-up in double precision,
    // minutes of soft floating point on this CPU, so its player has turned
    // sound off in its settings.
    {"kobodeluxe", "kobodeluxe-0.5.1-10",
     "3s START\n3.5s -\n5s START\n5.5s -\n7s UP A\n10s LEFT A\n13s DOWN A\n16s RIGHT\n19s -\n",
     {{"9s", 8}, {"12s", 8}, {"15s", 8}, {"18s", 8}},
     {{".kobodlrc", "nosound\nnomusic\n"}}},
};

INSTANTIATE_TEST_SUITE_P(Debian, DebianGame, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return info.param.name; });

} // namespace
