/*
 * Tests InputScript, which reads text lines of a time followed by buttons into an ordered list of
 * changes. Each line's state then holds until the next line. parse() throws Error for a bad line,
 * with a message that names the line number, or origin:line when an origin is given, and load()
 * does the same for a file. at() looks up the state in force at any time, nextChangeAfter() gives
 * the time of the next line or kNever, and formatHelp() ends with an example that must itself
 * parse.
 */
#include "key_bits.h"
#include "temp_dir.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/input_script.h"

#include <gtest/gtest.h>

using namespace vandro::frontend;

namespace {

// One expected change: its time in microseconds, its key-status bits and its quit flag.
struct Expected {
    uint64_t time;
    uint32_t status;
    bool quit;
};

// Returns the parse error message, or "(accepted)" when there is none, so a prefix check on it
// fails visibly if parse lets the text through.
std::string errorOf(const std::string& text, const std::string& origin = {}) {
    try {
        InputScript::parse(text, origin);
    } catch (const Error& e) {
        return e.what();
    }
    return "(accepted)";
}

} // namespace

TEST(InputScript, ParsesGoodScripts) {
    // The cases show the time forms. A bare number is milliseconds, so "100" is 100000 us and "0"
    // is 0. A unit may follow, and "1.5s" becomes 1500000. A time with nothing after it, or with
    // "-", releases everything. Names are matched in any case, and tabs separate like spaces.
    const struct {
        const char* name;
        const char* text;
        std::vector<Expected> changes;
    } cases[] = {
        {"empty", "", {}},
        {"comments and blank lines only", "# nothing\n\n   \t\n# more\n", {}},
        {"one press and release", "500ms A\n600ms -\n", {{500000, kA, false}, {600000, 0, false}}},
        {"bare time releases all", "1s UP\n2s\n", {{1000000, kUp, false}, {2000000, 0, false}}},
        {"several buttons, any case, tabs", "0\tstart\tUp  a\n", {{0, kStart | kUp | kA, false}}},
        {"trailing comment, CRLF, no final newline",
         "1.5s A # hold A\r\n2s QUIT",
         {{1500000, kA, false}, {2000000, 0, true}}},
        {"quit with buttons, then released",
         "100 quit START\n200 -\n",
         {{100000, kStart, true}, {200000, 0, false}}},
        {"raw key-status bits", "1s BIT0 bit26 A\n", {{1000000, 1u | (1u << 26) | kA, false}}},
        {"units mixed",
         "16667us A\n1s -\n1500ms UP\n",
         {{16667, kA, false}, {1000000, 0, false}, {1500000, kUp, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InputScript script = InputScript::parse(c.text);
        // ASSERT stops the case before the index loop could read past the shorter list.
        ASSERT_EQ(script.changes().size(), c.changes.size());
        for (size_t i = 0; i < c.changes.size(); ++i) {
            EXPECT_EQ(script.changes()[i].time, c.changes[i].time) << i;
            EXPECT_EQ(script.changes()[i].state.status, c.changes[i].status) << i;
            EXPECT_EQ(script.changes()[i].state.quit, c.changes[i].quit) << i;
        }
    }
}

TEST(InputScript, RefusesBadScriptsNamingTheLine) {
    // The messages are checked as prefixes, so only their start is pinned. Times must strictly
    // rise, which is why 1000ms after 1s is refused. A touch place must be X,Y with X from 0 to
    // 319 and Y from 0 to 239, and a line may hold at most one TOUCH.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1s FIRE\n", "line 1: unknown button 'FIRE'"},
        {"# header\n\n1s A\n0.5s B\n",
         "line 4: time 0.5s does not come after the 1s of an earlier line"},
        {"1s A\n1000ms B\n", "line 2: time 1000ms does not come after the 1s"},
        {"1s A\nsoon B\n", "line 2: bad time 'soon'"},
        {"1.5us A\n", "line 1: bad time '1.5us': finer than a microsecond"},
        {"A 1s\n", "line 1: bad time 'A'"},
        {"1s - A\n", "line 1: '-' means no buttons and stands alone"},
        {"1s A,B\n", "line 1: unknown button 'A,B'"},
        {"1s BIT32\n", "line 1: unknown button 'BIT32'"},
        {"1s TOUCH\n", "line 1: TOUCH needs its place after it"},
        {"1s TOUCH A\n", "line 1: bad touch place 'A'"},
        {"1s TOUCH 320,10\n", "line 1: bad touch place '320,10': X,Y in panel pixels"},
        {"1s TOUCH 10,240\n", "line 1: bad touch place '10,240'"},
        {"1s TOUCH -1,5\n", "line 1: bad touch place '-1,5'"},
        {"1s TOUCH 10\n", "line 1: bad touch place '10'"},
        {"1s TOUCH 10,\n", "line 1: bad touch place '10,'"},
        {"1s TOUCH 1,2,3\n", "line 1: bad touch place '1,2,3'"},
        {"1s TOUCH 10 20\n", "line 1: bad touch place '10'"},
        {"1s TOUCH 1,2 TOUCH 3,4\n", "line 1: one TOUCH a line"},
        {"1s - TOUCH 1,2\n", "line 1: '-' means no buttons"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.text);
        // rfind(message, 0) == 0 holds exactly when error begins with message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(InputScript, ErrorsNameTheFileWhenGiven) {
    // With an origin, the message starts with origin:line and ends with the list of every name
    // parse accepts.
    EXPECT_EQ(errorOf("\n2s JUMP\n", "run.keys"),
              "run.keys:2: unknown button 'JUMP' (known: A B X Y L R START SELECT UP DOWN "
              "LEFT RIGHT, BIT0 to BIT31, QUIT, TOUCH X,Y)");
}

TEST(InputScript, LoadsFromAFile) {
    TempDir dir;
    writeFile(dir.file("ok.keys"), "1s A\n");
    EXPECT_EQ(InputScript::load(dir.file("ok.keys")).at(1000000).status, kA);

    writeFile(dir.file("bad.keys"), "1s A\n2s B C\n");
    try {
        InputScript::load(dir.file("bad.keys"));
        ADD_FAILURE() << "bad script accepted";
    } catch (const Error& e) {
        // load() uses the file's path as the origin, so its errors read path:line.
        EXPECT_EQ(std::string(e.what()).rfind(dir.file("bad.keys") + ":2: unknown button 'C'", 0),
                  0u)
            << e.what();
    }
    // A file that cannot be opened throws Error too.
    EXPECT_THROW(InputScript::load(dir.file("missing.keys")), Error);
}

TEST(InputScript, LooksUpTheStateInForceAtAnyTime) {
    const InputScript script = InputScript::parse("10ms A\n20ms A UP\n30ms -\n40ms QUIT\n");
    // at() is a step function. Before the first line nothing is held, each line holds from its own
    // time up to one microsecond before the next, and the last line holds up to UINT64_MAX.
    const struct {
        uint64_t time;
        uint32_t status;
        bool quit;
    } cases[] = {
        {0, 0, false},         {9999, 0, false},         {10000, kA, false},
        {19999, kA, false},    {20000, kA | kUp, false}, {29999, kA | kUp, false},
        {30000, 0, false},     {39999, 0, false},        {40000, 0, true},
        {UINT64_MAX, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(script.at(c.time).status, c.status) << c.time;
        EXPECT_EQ(script.at(c.time).quit, c.quit) << c.time;
    }
}

TEST(InputScript, TellsWhenTheNextChangeIsDue) {
    const InputScript script = InputScript::parse("0 A\n10ms -\n25ms B\n");
    // nextChangeAfter() looks strictly after the given time. At 0, the line at 0 is not returned
    // but the one at 10000 is, and at 10000 the next is 25000.
    EXPECT_EQ(script.nextChangeAfter(0), 10000u);
    EXPECT_EQ(script.nextChangeAfter(9999), 10000u);
    EXPECT_EQ(script.nextChangeAfter(10000), 25000u);
    EXPECT_EQ(script.nextChangeAfter(25000), InputScript::kNever);
    // A default-built script has no changes: no next change, and nothing held at any time.
    EXPECT_EQ(InputScript().nextChangeAfter(0), InputScript::kNever);
    EXPECT_EQ(InputScript().at(123).status, 0u);
}

TEST(InputScript, HelpShowsAnExampleThatParses) {
    const std::string help = InputScript::formatHelp();
    // Nine is the length of "Example:\n", so the example is everything after that heading to the
    // end of the help text.
    const std::string example = help.substr(help.find("Example:\n") + 9);
    const InputScript script = InputScript::parse(example);
    // The example must hold seven changes, have quit on at 3 s, and have the finger down at 2.55
    // s.
    EXPECT_EQ(script.changes().size(), 7u);
    EXPECT_TRUE(script.at(3000000).quit);
    EXPECT_TRUE(script.at(2550000).touch.pressed);
}

// A line with TOUCH X,Y has the finger on the panel there (put down or moved
// there), with the line's buttons; a line without lifts it.
TEST(InputScript, TouchLinesPressDragAndRelease) {
    // TOUCH is matched in any case and may stand anywhere among the buttons. The 1300ms line has
    // no TOUCH, which lifts the finger while A stays held.
    const InputScript script = InputScript::parse("1s TOUCH 10,20\n"
                                                  "1100ms touch 11,20 A\n"
                                                  "1200ms A Touch 319,239 QUIT\n"
                                                  "1300ms A\n"
                                                  "1400ms TOUCH 0,0\n"
                                                  "1500ms -\n");
    const struct {
        uint64_t time;
        bool pressed;
        int x, y;
        uint32_t status;
    } cases[] = {
        {0, false, 0, 0, 0},          {1000000, true, 10, 20, 0},   {1099999, true, 10, 20, 0},
        {1100000, true, 11, 20, kA},  {1200000, true, 319, 239, kA}, {1300000, false, 0, 0, kA},
        {1400000, true, 0, 0, 0},     {1500000, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const InputState state = script.at(c.time);
        EXPECT_EQ(state.touch.pressed, c.pressed) << c.time;
        EXPECT_EQ(state.status, c.status) << c.time;
        // The place of a lifted finger is not pinned, so x and y are checked only while it is
        // pressed.
        if (c.pressed) {
            EXPECT_EQ(state.touch.x, c.x) << c.time;
            EXPECT_EQ(state.touch.y, c.y) << c.time;
        }
    }
    EXPECT_TRUE(script.at(1200000).quit);
}
