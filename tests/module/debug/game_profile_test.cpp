// The game's profile and its service trace, as --profile and --trace write
// them for a few seconds of play.
#include <gtest/gtest.h>

#include <expat.h>

#include <sim_support/files.h>
#include <sim_support/process.h>

#include <algorithm>
#include <fstream>
#include <map>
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

// The functions of one of the profile's top lists (by "self" or "total"),
// most instructions first.
std::vector<std::string> topFunctions(const std::string& profile, size_t count,
                                      const std::string& list = "self") {
    std::vector<std::string> names;
    const size_t start = profile.find("by " + list + " instructions");
    if (start == std::string::npos)
        return names;
    std::istringstream lines(profile.substr(start));
    std::string line;
    std::getline(lines, line); // the list's title
    std::getline(lines, line); // its columns
    while (names.size() < count && std::getline(lines, line) && !line.empty()) {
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

    // By total instructions, the game's frame is there: main among the first,
    // after the sound task's decoding (most of the instructions).
    const auto byTotal = topFunctions(profile, 15, "total");
    EXPECT_NE(std::find(byTotal.begin(), byTotal.end(), "main"), byTotal.end()) << profile;
}

// The flame graph: the frames' names and their instructions, from the SVG as
// a browser parses it (any XML error fails it).
struct FlameFrames {
    std::map<std::string, uint64_t> widest; // by name: its widest frame's instructions
    bool hasScript = false;
    std::string error;
};

FlameFrames parseFlameGraph(const std::string& svg) {
    FlameFrames frames;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &frames);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* element, const XML_Char** attributes) {
            auto& found = *static_cast<FlameFrames*>(data);
            if (std::string(element) == "script")
                found.hasScript = true;
            if (std::string(element) != "g")
                return;
            std::string name;
            for (size_t i = 0; attributes[i]; i += 2)
                if (std::string(attributes[i]) == "data-n")
                    name = attributes[i + 1];
            if (!name.empty())
                found.widest.emplace(name, 0);
        },
        [](void*, const XML_Char*) {});
    // The counts are in each frame's title: "name (N instructions, P%)".
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto& found = *static_cast<FlameFrames*>(data);
        const std::string piece(text, static_cast<size_t>(length));
        const size_t open = piece.rfind(" (");
        const size_t words = piece.find(" instructions, ");
        if (open == std::string::npos || words == std::string::npos || words < open)
            return;
        const std::string name = piece.substr(0, open);
        const uint64_t count = std::stoull(piece.substr(open + 2, words - open - 2));
        auto& widest = found.widest[name];
        widest = std::max(widest, count);
    });
    if (XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_ERROR)
        frames.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                       std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return frames;
}

TEST(GameProfile, TheFlameGraphIsOneSvgWithTheGamesHotFunctions) {
    const std::string path = std::string(WORK_DIR) + "/flame.svg";
    const auto run = runGame({"--profile", path});
    ASSERT_EQ(run.status, 69) << run.err;
    const std::string svg = sim_support::readFile(path);
    const FlameFrames frames = parseFlameGraph(svg);
    ASSERT_EQ(frames.error, "") << svg.substr(0, 3000);
    EXPECT_TRUE(frames.hasScript) << "no zoom or search without its script";
    // Self-contained: nothing fetched from elsewhere.
    EXPECT_EQ(svg.find("href="), std::string::npos);
    EXPECT_EQ(svg.find("src="), std::string::npos);

    const auto count = [&](const std::string& name) {
        const auto found = frames.widest.find(name);
        return found == frames.widest.end() ? uint64_t{0} : found->second;
    };
    // The game's main task under its root, main under AppMain, and the hot
    // functions of the text list drawn wide enough to see.
    const uint64_t all = count("all");
    ASSERT_GT(all, 0u) << svg.substr(0, 3000);
    EXPECT_GT(count("priority 10 AppMain"), all / 4);
    EXPECT_GT(count("priority 6 _vandroSoundUpdate"), all / 4);
    EXPECT_GT(count("main"), all / 10);
    EXPECT_GT(count("SDL_FillRect") + count("SDL_FillWords"), 0u);
    EXPECT_GT(count("mdct_backward") + count("ov_read") + count("floor1_inverse2") +
                  count("vorbis_book_decodevv_add"),
              0u);
    // The text list and the folded stacks lie beside it.
    EXPECT_NE(sim_support::readFile(std::string(WORK_DIR) + "/flame.txt").find("by self"),
              std::string::npos);
    EXPECT_NE(sim_support::readFile(std::string(WORK_DIR) + "/flame.folded").find(";main;"),
              std::string::npos);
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
    // The file is opened by the runtime's fopen for SDL_image's loader: the
    // line names SDL's function, through fopen.
    EXPECT_NE(trace.find("from SDL_RWFromFile via fopen"), std::string::npos) << trace;
}

// Every call counted by service in a trace.
std::map<std::string, int> callsByService(const std::string& trace) {
    std::map<std::string, int> calls;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        const size_t paren = line.find('(', colon);
        if (colon != std::string::npos && paren != std::string::npos)
            ++calls[line.substr(colon + 2, paren - colon - 2)];
    }
    return calls;
}

TEST(GameTrace, TheRuntimesHeapAndLocksAreShownOnlyWhenAsked) {
    const std::string quiet = std::string(WORK_DIR) + "/quiet.trace";
    const std::string full = std::string(WORK_DIR) + "/full.trace";
    ASSERT_EQ(runGame({"--trace", quiet}).status, 69);
    ASSERT_EQ(runGame({"--trace", full, "--trace-runtime"}).status, 69);
    const std::string quietTrace = sim_support::readFile(quiet);
    const std::string fullTrace = sim_support::readFile(full);
    auto quietCalls = callsByService(quietTrace);
    auto fullCalls = callsByService(fullTrace);
    EXPECT_EQ(quietCalls["malloc"], 0) << quietTrace.substr(0, 2000);
    EXPECT_EQ(quietCalls["free"], 0);
    EXPECT_GT(fullCalls["malloc"], 100);
    EXPECT_GT(fullCalls["free"], 100);
    EXPECT_GT(fullCalls["OSCPUSaveSR"], quietCalls["OSCPUSaveSR"]);
    // Everything else is the same in both.
    for (const char* service : {"fsys_fopen", "fsys_fread", "LCDFlushFB", "OSTaskCreate"})
        EXPECT_EQ(quietCalls[service], fullCalls[service]) << service;
    // A block is the module's: charged to the function that allocated, not to _malloc.
    EXPECT_EQ(fullTrace.find("from _malloc\n"), std::string::npos) << fullTrace.substr(0, 2000);
    EXPECT_NE(fullTrace.find("from AppMain via _malloc\n"), std::string::npos)
        << fullTrace.substr(0, 2000);
    EXPECT_NE(fullTrace.find(" via _malloc\n"), std::string::npos) << fullTrace.substr(0, 2000);
}

TEST(GameTrace, AnUnknownFilterNameIsRefused) {
    const auto run = runGame({"--trace", "--trace-filter", "fsys_fopen,fsys_fopne"});
    EXPECT_EQ(run.status, 64) << run.err;
    EXPECT_NE(run.err.find("--trace-filter: 'fsys_fopne' is not a firmware service"),
              std::string::npos)
        << run.err;
}

} // namespace
