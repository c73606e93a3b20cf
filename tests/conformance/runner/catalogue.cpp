#include "catalogue.h"

#include "directives.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace conformance {
namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A test that defines the global operators new or delete replaces them for
// the whole module: it gets a module of its own.
bool replacesOperators(const std::string& text) {
    static const std::regex definition(
        R"((^|\n)[^\n;]*operator\s+(new|delete)\s*(\[\s*\])?\s*\([^;{]*\)[^;{]*\{)");
    return text.find("replacement_memory_operators.h") != std::string::npos ||
           std::regex_search(text, definition);
}

std::vector<TestCase> sorted(std::vector<TestCase> tests) {
    std::sort(tests.begin(), tests.end(),
              [](const TestCase& a, const TestCase& b) { return a.name < b.name; });
    return tests;
}

} // namespace

const std::vector<std::string>& libstdcxxFolders() {
    static const std::vector<std::string> folders = {
        "21_strings",
        "27_io",
        "20_util/duration",
        "20_util/duration_cast",
        "20_util/time_point",
        "20_util/time_point_cast",
        "20_util/system_clock",
        "20_util/steady_clock",
        "26_numerics/random/random_device",
        "ext/stdio_filebuf",
        "ext/stdio_sync_filebuf",
    };
    return folders;
}

std::vector<TestCase> libstdcxxTests(const fs::path& testsuite) {
    std::vector<TestCase> tests;
    for (const std::string& folder : libstdcxxFolders()) {
        if (!fs::is_directory(testsuite / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(testsuite / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cc")
                continue;
            TestCase test;
            test.suite = "libstdc++";
            test.source = entry.path();
            test.name = fs::relative(entry.path(), testsuite).generic_string();
            // What libstdc++'s harness itself leaves out: the interactive
            // tests (*_xin.cc, run by hand with their .in file) and the
            // performance measurements.
            if (test.name.find("_xin") != std::string::npos ||
                test.name.find("performance") != std::string::npos)
                continue;
            std::string text = readAll(entry.path());
            readDirectives(text, test);
            test.alone = replacesOperators(text);
            tests.push_back(std::move(test));
        }
    }
    return sorted(std::move(tests));
}

std::vector<TestCase> newlibTests(const fs::path& newlibTree, const fs::path& cLibraryConfig) {
    std::vector<TestCase> tests;
    fs::path root = newlibTree / "newlib" / "testsuite";
    if (!fs::is_directory(root))
        return tests;
    bool multibyte = readAll(cLibraryConfig).find("#undef _MB_CAPABLE") == std::string::npos;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".c")
            continue;
        fs::path folder = entry.path().parent_path();
        if (folder.filename().string().rfind("newlib.", 0) != 0)
            continue;
        TestCase test;
        test.suite = "newlib";
        test.source = entry.path();
        test.name = fs::relative(entry.path(), root).generic_string();
        test.language = Language::C;
        test.isRun = true;
        test.standard = "-std=gnu11";
        // The folder's .exp files: a test whose output they check
        // (newlib_check_output "x.c" "$var", var a list of globs), and the
        // multibyte tests they skip where the C library has no multibyte
        // locales. (elix's, which runs tmmap.c on Linux alone, is not
        // followed: the runtime has mmap.)
        std::string file = entry.path().filename().string();
        for (const auto& exp : fs::directory_iterator(folder)) {
            if (exp.path().extension() != ".exp")
                continue;
            std::string text = readAll(exp.path());
            std::smatch call;
            static const std::regex checks(R"re(newlib_check_output\s+"?([^"\s]+)"?\s+"?\$(\w+))re");
            if (!std::regex_search(text, call, checks) || call[1] != file)
                continue;
            std::smatch list;
            std::regex listOf("set " + call[2].str() + R"re(\s*\{([^}]*)\})re");
            if (std::regex_search(text, list, listOf)) {
                static const std::regex quoted(R"re("([^"]*)")re");
                std::string items = list[1];
                for (std::sregex_iterator it(items.begin(), items.end(), quoted), end; it != end; ++it)
                    test.output.push_back((*it)[1]);
            }
            if (text.find("_MB_CAPABLE") != std::string::npos && !multibyte)
                test.forThisTarget = false;
        }
        tests.push_back(std::move(test));
    }
    return sorted(std::move(tests));
}

} // namespace conformance
