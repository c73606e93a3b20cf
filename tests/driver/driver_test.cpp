/*
 * Runs the tromble script as a child process on command lines it must refuse, and checks each
 * refusal: exit status 2, empty standard output, exactly one line on standard error holding every
 * expected fragment, and no "[tromble]" text that would show work had begun.
 */
#include <gtest/gtest.h>

#include <sim_support/process.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

sim_support::Outcome tromble(const std::vector<std::string>& args) {
    return sim_support::Process(TROMBLE_SCRIPT).args(args).timeout(60).run();
}

} // namespace

// Mistakes are told in one line on standard error, before anything is built.
TEST(Driver, RefusesWhatItCannotDoInOneLine) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> says;
    } cases[] = {
        {"unknown command", {"frobnicate"}, {"unknown command 'frobnicate'"}},
        {"simulator options for the desktop build",
         {"play", "--desktop", "--headless", "--until", "1s"},
         {"--desktop", "--headless --until 1s"}},
        {"options after the desktop build", {"play", "--scale", "2", "--desktop"}, {"--scale 2"}},
    };
    for (const auto& c : cases) {
        const sim_support::Outcome o = tromble(c.args);
        EXPECT_EQ(o.status, 2) << c.name << "\n" << o.err;
        EXPECT_TRUE(o.out.empty()) << c.name << "\n" << o.out;
        // Counting newline characters, rather than matching the whole text, is what holds the
        // message to one line: any further line would raise the count above 1.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.name << "\n" << o.err;
        for (const std::string& part : c.says)
            EXPECT_NE(o.err.find(part), std::string::npos) << c.name << "\n" << o.err;
        EXPECT_EQ(o.err.find("[tromble]"), std::string::npos) << c.name << ": it started work";
    }
}
