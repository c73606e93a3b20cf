// The SDK's packages as `./tromble package` writes them (the test fixture
// sdk.packages_made writes them into PACKAGES_DIR first): the Debian package
// names its version and every Debian package its programs and a module's
// build need; installed (into a scratch root, with dpkg's own database: the
// machine's own /usr is left alone), it writes, builds, tests and plays a new
// project, and removing it leaves nothing; the tarball is a relocatable SDK.
#include "outside_project.h"

#include <sim_support/files.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sdk_test::describe;
using sdk_test::OutsideProject;
using sdk_test::runIn;

namespace {

const fs::path kPackages = PACKAGES_DIR;
const std::string kVersion = SDK_VERSION;

fs::path onlyFile(const std::string& suffix) {
    fs::path found;
    int n = 0;
    if (fs::is_directory(kPackages)) {
        for (const auto& entry : fs::directory_iterator(kPackages)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                found = entry.path(), ++n;
        }
    }
    EXPECT_EQ(n, 1) << "packages ending in " << suffix << " in " << kPackages;
    return found;
}

std::string output(const fs::path& program, const std::vector<std::string>& args) {
    const sim_support::Outcome o = runIn(fs::current_path(), program, args);
    EXPECT_EQ(o.status, 0) << program << " " << describe(o);
    return o.out;
}

// The names of a Depends line, alternatives and versions left out.
std::set<std::string> packageNames(const std::string& depends) {
    std::set<std::string> names;
    static const std::regex name(R"((^|[,|]\s*)([a-z0-9][a-z0-9.+-]+))");
    for (std::sregex_iterator it(depends.begin(), depends.end(), name), end; it != end; ++it)
        names.insert((*it)[2]);
    return names;
}

// The Debian package that holds a file of this machine, without its
// architecture. dpkg knows a file by the name its package gave it: with /lib
// a link to /usr/lib, that may be either, and the link's or its target's.
std::string ownerOf(const fs::path& file) {
    const fs::path real = fs::canonical(file);
    for (const fs::path& name :
         {file, real, file.parent_path() / real.filename(), fs::path("/usr") / file.relative_path()}) {
        const sim_support::Outcome o =
            runIn(fs::current_path(), "/usr/bin/dpkg", {"-S", name.string()});
        if (o.status == 0)
            return o.out.substr(0, o.out.find(':'));
    }
    return {};
}

// The shared libraries a program names itself (NEEDED), as the loader finds
// them for it: name and path.
std::vector<std::pair<std::string, fs::path>> neededLibraries(const fs::path& program) {
    std::vector<std::pair<std::string, fs::path>> found;
    const std::string dynamic = output("/usr/bin/readelf", {"-d", program.string()});
    const std::string loaded = output("/usr/bin/ldd", {program.string()});
    static const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (std::sregex_iterator it(dynamic.begin(), dynamic.end(), needed), end; it != end; ++it) {
        const std::string name = (*it)[1];
        const std::regex line("\\s" + std::regex_replace(name, std::regex(R"([.+])"), R"(\$&)") +
                              R"( => (\S+))");
        std::smatch where;
        found.emplace_back(name, std::regex_search(loaded, where, line) ? fs::path(where[1].str())
                                                                         : fs::path());
    }
    return found;
}

// Every file below `root`, relative to it.
std::set<std::string> filesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files.insert(fs::relative(entry.path(), root).string());
    return files;
}

} // namespace

TEST(SdkPackage, CarriesItsVersionAndDependsOnWhatItsProgramsAndBuildsNeed) {
    const fs::path deb = onlyFile(".deb");
    ASSERT_FALSE(deb.empty());
    EXPECT_NE(deb.filename().string().find("vandro-sdk_" + kVersion + "-"), std::string::npos)
        << deb;
    EXPECT_NE(onlyFile(".tar.gz").filename().string().find("vandro-sdk-" + kVersion + "-Linux"),
              std::string::npos);
    EXPECT_EQ(output("/usr/bin/dpkg-deb", {"-f", deb.string(), "Package"}), "vandro-sdk\n");
    EXPECT_EQ(output("/usr/bin/dpkg-deb", {"-f", deb.string(), "Version"}).rfind(kVersion, 0), 0u);
    const std::set<std::string> depends =
        packageNames(output("/usr/bin/dpkg-deb", {"-f", deb.string(), "Depends"}));
    for (const char* tool : {"gcc-arm-none-eabi", "cmake", "make"})
        EXPECT_EQ(depends.count(tool), 1u) << tool << " is not a dependency";

    // Every library the shipped programs link is either in the SDK itself or
    // comes from a package the Debian package depends on.
    OutsideProject unpacked("deb-contents");
    output("/usr/bin/dpkg-deb", {"-x", deb.string(), unpacked.dir().string()});
    const fs::path sdk = unpacked.dir() / "usr" / "lib" / "vandro-sdk";
    for (const char* program : {"vandro-sim", "vandro-new", "modinspect", "modpost"}) {
        for (const auto& [name, path] : neededLibraries(sdk / "bin" / program)) {
            SCOPED_TRACE(std::string(program) + " needs " + name);
            ASSERT_FALSE(path.empty()) << "not found";
            if (fs::canonical(path).string().rfind(fs::canonical(sdk).string(), 0) == 0)
                continue; // shipped in the SDK
            const std::string owner = ownerOf(path);
            ASSERT_FALSE(owner.empty()) << path << " belongs to no package";
            EXPECT_EQ(depends.count(owner), 1u) << path << " comes from " << owner;
        }
    }
    // And every dependency names a package this machine knows.
    for (const std::string& name : depends) {
        const sim_support::Outcome known =
            runIn(fs::current_path(), "/usr/bin/dpkg-query", {"-W", name});
        EXPECT_EQ(known.status, 0) << name << " is not a package here";
    }
}

TEST(SdkPackage, InstallsBuildsAndRunsANewProjectAndRemovesCleanly) {
    const fs::path deb = onlyFile(".deb");
    ASSERT_FALSE(deb.empty());
    // dpkg with a root of its own: an empty database, and the dependencies
    // (installed on this machine, checked above) taken as present.
    OutsideProject root("deb-root");
    const fs::path admin = root.dir() / "var" / "lib" / "dpkg";
    for (const char* dir : {"info", "updates", "triggers"})
        fs::create_directories(admin / dir);
    std::ofstream(admin / "status");
    std::ofstream(admin / "available");
    const std::set<std::string> empty = filesBelow(root.dir());
    const std::vector<std::string> dpkg = {"--root=" + root.dir().string(), "--force-depends",
                                           "--force-script-chrootless", "--force-not-root"};
    auto runDpkg = [&](std::vector<std::string> args) {
        args.insert(args.begin(), dpkg.begin(), dpkg.end());
        return runIn(root.dir(), "/usr/bin/dpkg", args);
    };
    const sim_support::Outcome installed = runDpkg({"-i", deb.string()});
    ASSERT_EQ(installed.status, 0) << describe(installed);

    // A new project from an empty folder, through the package's own commands.
    const fs::path bin = root.dir() / "usr" / "bin";
    for (const char* program : {"vandro-new", "vandro-sim"})
        ASSERT_TRUE(fs::exists(bin / program)) << program << " is not in /usr/bin";
    OutsideProject folder("deb-project");
    const sim_support::Outcome made = runIn(folder.dir(), bin / "vandro-new", {"fromdeb"});
    ASSERT_EQ(made.status, 0) << describe(made);
    const fs::path project = folder.dir() / "fromdeb";
    const std::string cmake = sim_support::readFile(project / "CMakeLists.txt");
    EXPECT_NE(cmake.find((root.dir() / "usr" / "lib" / "vandro-sdk").string()), std::string::npos)
        << "the project does not name the SDK that wrote it";
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{"-B", "build"}, std::vector<std::string>{"--build", "build"}}) {
        const sim_support::Outcome o = runIn(project, CMAKE_PROGRAM, step);
        ASSERT_EQ(o.status, 0) << describe(o);
    }
    const sim_support::Outcome tested = runIn(project, CTEST_PROGRAM, {"--test-dir", "build"});
    EXPECT_EQ(tested.status, 0) << describe(tested);
    const std::string cache = sim_support::readFile(project / "build" / "CMakeCache.txt");
    EXPECT_EQ(cache.find(BUILD_ROOT), std::string::npos) << "the build refers to this tree";
    const sim_support::Outcome played =
        runIn(project, bin / "vandro-sim",
              {"--headless", "--until", "10s", "--input", "tests/quit.keys", "build/fromdeb.app"});
    EXPECT_EQ(played.status, 0) << describe(played);

    const sim_support::Outcome removed = runDpkg({"--purge", "vandro-sdk"});
    ASSERT_EQ(removed.status, 0) << describe(removed);
    std::set<std::string> left;
    for (const std::string& file : filesBelow(root.dir())) {
        if (empty.count(file) == 0 && file.rfind("var/lib/dpkg/", 0) != 0)
            left.insert(file);
    }
    EXPECT_TRUE(left.empty()) << "left behind: " << *left.begin();
    const std::string status = sim_support::readFile(admin / "status");
    EXPECT_EQ(status.find("Package: vandro-sdk"), std::string::npos) << status;
}

// The tarball unpacks into one relocatable SDK folder: the template builds and
// runs with it, and its programs and CMake files name nothing of this tree.
TEST(SdkPackage, TarballIsARelocatableSdk) {
    const fs::path tarball = onlyFile(".tar.gz");
    ASSERT_FALSE(tarball.empty());
    OutsideProject unpacked("tarball");
    output("/bin/tar", {"-xzf", tarball.string(), "-C", unpacked.dir().string()});
    const std::set<std::string> top = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(unpacked.dir()))
            names.insert(entry.path().filename().string());
        return names;
    }();
    ASSERT_EQ(top.size(), 1u);
    const fs::path sdk = unpacked.dir() / *top.begin();

    for (const auto& entry : fs::directory_iterator(sdk / "bin")) {
        const std::string dynamic = output("/usr/bin/readelf", {"-d", entry.path().string()});
        static const std::regex runPath(R"(R(UN)?PATH\)\s+Library r(un)?path: \[([^\]]*)\])");
        std::smatch found;
        if (std::regex_search(dynamic, found, runPath)) {
            EXPECT_EQ(found[3].str().rfind("$ORIGIN", 0), 0u) << entry.path() << ": " << found[3];
        }
    }
    for (const auto& entry : fs::directory_iterator(sdk / "cmake")) {
        const std::string text = sim_support::readFile(entry.path());
        EXPECT_EQ(text.find(SOURCE_ROOT), std::string::npos) << entry.path();
        EXPECT_EQ(text.find(BUILD_ROOT), std::string::npos) << entry.path();
    }

    OutsideProject project("tarball-template");
    project.copyFolder(sdk / "share" / "doc" / "vandro-sdk" / "examples" / "square");
    const sim_support::Outcome configured = project.configure(sdk);
    ASSERT_EQ(configured.status, 0) << describe(configured);
    const sim_support::Outcome built = project.build();
    ASSERT_EQ(built.status, 0) << describe(built);
    std::ofstream(project.dir() / "keys.txt") << "500ms START\n600ms -\n";
    const sim_support::Outcome run =
        project.run(sdk, "square.app", {"--input", (project.dir() / "keys.txt").string()});
    EXPECT_EQ(run.status, 0) << describe(run);
}
