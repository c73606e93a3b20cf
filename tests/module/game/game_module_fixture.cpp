/*
 * Gives each test a working folder named after its suite and test, and runs the module there on a
 * shared simulator server. It checks screenshots against expected frames that are built on demand.
 */
#include "game_module_fixture.h"

#include "sim_server.h"

namespace game_e2e {

std::filesystem::path GameModuleTest::testDir() const {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(GAME_WORK_DIR) / info->test_suite_name() / info->name();
}

std::filesystem::path GameModuleTest::assets() const {
    return GAME_ASSET_DIR;
}

SimRun GameModuleTest::sim(const std::string& name) const {
    return SimRun(GAME_SIMULATOR, testDir() / name);
}

SimResult GameModuleTest::run(const SimRun& sim, const std::vector<std::string>& without,
                              const std::string& name) const {
    const ModuleFolder folder(GAME_MODULE_DIR, testDir() / (name + ".module"), without);
    // The tests of one process share a simulator, which keeps the module's
    // translated code from one run to the next.
    static SimServer server(GAME_SIMULATOR);
    return sim.runOn(server, folder.module());
}

Frame GameModuleTest::shot(const SimResult& result, const std::string& name) const {
    Frame frame = Frame::load(result.file(name));
    EXPECT_TRUE(frame.valid()) << "no screenshot " << name << "\n" << describe(result);
    // For a missing screenshot a full-size mid-grey frame is returned, so later checks on it still
    // run; the EXPECT above has already failed the test.
    return frame.valid() ? frame : Frame::filled(0x808080);
}

void GameModuleTest::expectFrame(const SimResult& result, const std::string& name,
                                 const Frame& expected) const {
    const Frame actual = shot(result, name);
    const int differences = actual.differences(expected);
    if (differences != 0)
        expected.save(result.file(name + ".expected.png"));
    EXPECT_EQ(differences, 0) << "pixels of " << result.file(name).string()
                              << " that differ from " << name << ".expected.png";
}

ExpectedScreens& GameModuleTest::screens() {
    // Built on first use: its constructor throws without a readable splash picture, so only tests
    // that call screens() need one.
    if (!screens_)
        screens_ = std::make_unique<ExpectedScreens>(assets());
    return *screens_;
}

std::string describe(const SimResult& result) {
    std::string text = "vandro-sim exit status " + std::to_string(result.status) +
                       ", report: result " + result.report.text("result") + ", " +
                       result.report.text("exit_reason") + "\n";
    const size_t keep = 2000;
    // Only the last 2000 characters of the log are kept, marked by a leading "...".
    text += result.log.size() > keep ? "..." + result.log.substr(result.log.size() - keep)
                                     : result.log;
    return text;
}

} // namespace game_e2e
