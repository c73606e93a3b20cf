#include "fixture.h"

#include <string>

namespace {

class PathTest : public RuntimeTest {
  protected:
    void TearDown() override {
        _app_path = nullptr;
        RuntimeTest::TearDown();
    }
    // The resolution of name against directory (null: no module directory).
    std::string resolve(const char* directory, const char* name) {
        std::string dir = directory != nullptr ? directory : "";
        _app_path = directory != nullptr ? dir.data() : nullptr;
        char* path = _file_path(name);
        std::string result = path != nullptr ? path : "(null)";
        if (path != nullptr) {
            EXPECT_EQ(fw().held.at(path), result.size() + 1) << "the block is shrunk to fit";
        }
        _free(path);
        return result;
    }
};

struct Case {
    const char* directory;
    const char* name;
    const char* expected;
};

TEST_F(PathTest, ResolvesNames) {
    const char* game = "A:\\GAME\\";
    const Case cases[] = {
        // the four examples of the format
        {game, "splash.png", "A:\\GAME\\splash.png"},
        {game, "data/../music.ogg", "A:\\GAME\\music.ogg"},
        {game, "a/b/../../c.wav", "A:\\GAME\\c.wav"},
        {game, "B:/x/./y.bin", "B:\\x\\y.bin"},
        // drive names are used as they are, only normalised
        {game, "C:", "C:"},
        {game, "C:\\", "C:\\"},
        {game, "C:/a//b", "C:\\a\\\\b"},
        // a leading separator is not resolved
        {game, "/abs/file", "(null)"},
        {game, "\\abs\\file", "(null)"},
        // "." in every position
        {game, "./x", "A:\\GAME\\x"},
        {game, "x/./y", "A:\\GAME\\x\\y"},
        {game, "x/.", "A:\\GAME\\x\\."},
        {game, "././x", "A:\\GAME\\x"},
        {"", "./x", ".\\x"},
        // ".." in every position
        {game, "../x", "A:\\x"},
        {game, "x/y/..", "A:\\GAME\\x\\y\\.."},
        {game, "x/../../../y", "\\y"},
        {"", "../x", "..\\x"},
        {"", "a/../x", "\\x"},
        // components that merely begin with dots, and empty components
        {game, ".hidden/..x/...", "A:\\GAME\\.hidden\\..x\\..."},
        {game, "x//y", "A:\\GAME\\x\\\\y"},
        {game, "x//../y", "A:\\GAME\\x\\y"},
        {game, "", "A:\\GAME\\"},
        // a module directory written with '/'
        {"A:/GAME/", "sub/./f", "A:\\GAME\\sub\\f"},
        // no module directory
        {nullptr, "splash.png", "splash.png"},
        {nullptr, "d/../f", "\\f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve(c.directory, c.name), c.expected)
            << "directory " << (c.directory ? c.directory : "(none)") << ", name " << c.name;
}

TEST_F(PathTest, NullNameGivesNull) {
    EXPECT_EQ(_file_path(nullptr), nullptr);
}

TEST_F(PathTest, NoBlockGivesNull) {
    fw().failMallocAt = 1;
    EXPECT_EQ(resolve("A:\\", "x"), "(null)");
}

TEST_F(PathTest, FailedShrinkKeepsTheLargerBlock) {
    std::string dir = "A:\\GAME\\";
    _app_path = dir.data();
    fw().failMallocAt = 3; // the block, its node, then the shrunk block
    char* path = _file_path("a/../b");
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "A:\\GAME\\b");
    EXPECT_EQ(fw().held.at(path), dir.size() + 6 + 3);
    _free(path);
}

} // namespace
