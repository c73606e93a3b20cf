// The game's profile and its service trace, as --profile and --trace write
// them for a few seconds of play.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A few seconds of a game: A leaves the splash.
sim_support::Outcome runGame(const std::vector<std::string>& options) {
    const std::string input = std::string(WORK_DIR) + "/play.txt";
    std::ofstream(input) << "0.5s A\n0.6s -\n";
    return sim_support::Process(SIMULATOR)
        .args({"--headless", "--mute", "--until", "4s", "--input", input})
        .args(options)
        .arg(std::string(GAME_DIR) + "/tromble.app")
        .timeout(120)
        .run();
}

// The functions of the profile's top list, most instructions first.
std::vector<std::string> topFunctions(const std::string& profile, size_t count) {
    std::vector<std::string> names;
    std::istringstream lines(profile.substr(profile.find("by function:")));
    std::string line;
    std::getline(lines, line);
    while (names.size() < count && std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string self, total, name;
        fields >> self >> total;
        std::getline(fields >> std::ws, name);
        names.push_back(name);
    }
    return names;
}

TEST(GameProfile, TopFunctionsAreTremorsAndTheFills) {
    const std::string path = std::string(WORK_DIR) + "/game.profile";
    const auto run = runGame({"--profile", path});
    ASSERT_EQ(run.status, 69) << run.err;
    const std::string profile = sim_support::readFile(path);
    const auto top = topFunctions(profile, 15);
    std::string all;
    for (const auto& name : top)
        all += name + "\n";
    auto has = [&](const std::string& name) {
        for (const auto& n : top)
            if (n == name)
                return true;
        return false;
    };
    // SDL_FillRect's full-screen clear runs in its word fill.
    EXPECT_TRUE(has("SDL_FillRect") || has("SDL_FillWords")) << all;
    EXPECT_TRUE(has("mdct_backward") || has("ov_read") || has("floor1_inverse2") ||
                has("vorbis_book_decodevv_add"))
        << "no Tremor function among:\n" << all;
    EXPECT_NE(profile.find("priority 10 (AppMain)"), std::string::npos) << profile;

    // Folded stacks: "task;outer;...;inner count", main below SDL_FillRect.
    const std::string folded = sim_support::readFile(path + ".folded");
    EXPECT_NE(folded.find("priority 10 AppMain;AppMain;main;"), std::string::npos);
    std::istringstream lines(folded);
    uint64_t fills = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find(";SDL_FillRect ") != std::string::npos)
            fills += std::stoull(line.substr(line.rfind(' ') + 1));
    EXPECT_GT(fills, 0u) << folded.substr(0, 2000);
}

// Stacks reach the entry through the prebuilt libraries too (SDL_image and
// SDL_ttf have no call-frame information): the main task's instructions lie
// under AppMain and main, and no frame is a stack address taken for code.
TEST(GameProfile, NearlyAllOfTheMainTaskIsUnderAppMainAndMain) {
    const std::string path = std::string(WORK_DIR) + "/game_stacks.profile";
    const auto run = runGame({"--profile", path});
    ASSERT_EQ(run.status, 69) << run.err;
    const std::string folded = sim_support::readFile(path + ".folded");
    std::istringstream lines(folded);
    uint64_t mainTask = 0, underMain = 0;
    std::string outside;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("priority 10 AppMain;", 0) != 0)
            continue;
        const uint64_t count = std::stoull(line.substr(line.rfind(' ') + 1));
        mainTask += count;
        if (line.rfind("priority 10 AppMain;AppMain;main;", 0) == 0 ||
            line.rfind("priority 10 AppMain;AppMain;main ", 0) == 0)
            underMain += count;
        else if (outside.size() < 2000)
            outside += line + "\n";
        EXPECT_EQ(line.find(";0x102"), std::string::npos) << line;
        EXPECT_EQ(line.find(";0x103"), std::string::npos) << line;
    }
    ASSERT_GT(mainTask, 0u) << folded.substr(0, 2000);
    EXPECT_GE(static_cast<double>(underMain) / mainTask, 0.98) << outside;
}

TEST(GameTrace, DecodesArgumentsByTypeAndNamesTheCaller) {
    const std::string path = std::string(WORK_DIR) + "/game.trace";
    const auto run = runGame({"--trace", path, "--trace-filter", "fsys_fopen,OSTaskCreate"});
    ASSERT_EQ(run.status, 69) << run.err;
    const std::string trace = sim_support::readFile(path);
    // A path as text, a handle in hex, the task and the calling function.
    EXPECT_NE(trace.find("task 10: fsys_fopen(\"A:\\GAME\\splash.png\", \"rb\") = 0x"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("OSTaskCreate(_vandroSoundUpdate, "), std::string::npos) << trace;
    // Only the services asked for.
    EXPECT_EQ(trace.find("malloc("), std::string::npos) << trace.substr(0, 2000);
    // Standard error keeps the module's own output, without the trace.
    EXPECT_EQ(run.err.find("fsys_fopen("), std::string::npos) << run.err;
}

} // namespace
