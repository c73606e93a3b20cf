// Heap errors and backtraces that need the debug information read closely,
// one module each: the report names a double free, a free inside a block and
// an overrun with the block's allocation (and first free) site, and a crash
// under inlined functions, after a tail call or inside SDL_ttf (which has no
// call-frame information) with every frame between it and main, in the text
// on standard error and in the JSON report alike.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The line of debug_fault_module.cpp that carries "site: <marker>".
int lineOf(const std::string& marker) {
    std::ifstream source(SOURCE);
    int number = 0;
    for (std::string line; std::getline(source, line);) {
        ++number;
        if (line.find("// site: " + marker) != std::string::npos)
            return number;
    }
    return -1;
}

// "{first free}" becomes "debug_fault_module.cpp:LINE" of that marker.
std::string expand(std::string text) {
    for (size_t open; (open = text.find('{')) != std::string::npos;) {
        const size_t close = text.find('}', open);
        const int line = lineOf(text.substr(open + 1, close - open - 1));
        EXPECT_GT(line, 0) << text;
        text.replace(open, close - open + 1, "debug_fault_module.cpp:" + std::to_string(line));
    }
    return text;
}

struct DebugFaultCase {
    const char* name; // the module is debug_fault_<name>.app
    // Pieces of the kind, in order, in the text and in stop_kind (markers
    // expanded; what lies between them is an address).
    std::vector<std::string> kind;
    // The frames from the top, in the text, as "function at file:line" (or
    // the function alone where the code has no lines).
    std::vector<std::string> frames;
    std::map<std::string, std::string> fields; // further JSON texts, markers expanded
};

void PrintTo(const DebugFaultCase& c, std::ostream* out) {
    *out << c.name;
}

std::string printName(const testing::TestParamInfo<DebugFaultCase>& info) {
    return info.param.name;
}

class DebugFault : public testing::TestWithParam<DebugFaultCase> {};

TEST_P(DebugFault, IsNamedWithItsSitesAndEveryFrame) {
    const DebugFaultCase& c = GetParam();
    const std::string module = std::string(MODULE_DIR) + "/debug_fault_" + c.name + ".app";
    if (!std::filesystem::exists(module))
        GTEST_SKIP() << module << " was not built";
    const std::string reportPath = std::string(WORK_DIR) + "/debug_fault_" + c.name + ".json";
    const sim_support::Outcome run =
        sim_support::Process(SIMULATOR)
            .args({"--headless", "--until", "10s", "--report", reportPath, module})
            .timeout(60)
            .run();
    const std::string json = sim_support::readFile(reportPath);
    const sim_support::Report report = sim_support::Report::load(reportPath);
    EXPECT_EQ(run.status, 68) << run.err;
    ASSERT_FALSE(report.empty()) << run.err;

    const std::string stopKind = report.text("stop_kind");
    size_t inText = run.err.find(expand(c.kind.front()));
    EXPECT_NE(inText, std::string::npos) << c.kind.front() << "\n" << run.err;
    EXPECT_EQ(stopKind.rfind(expand(c.kind.front()), 0), 0u) << json;
    size_t inJson = 0;
    for (const std::string& piece : c.kind) {
        const std::string text = expand(piece);
        inJson = stopKind.find(text, inJson);
        EXPECT_NE(inJson, std::string::npos) << text << "\n" << json;
        if (inText != std::string::npos)
            inText = run.err.find(text, inText);
        EXPECT_NE(inText, std::string::npos) << text << "\n" << run.err;
    }

    // The frames in order, at the top of the backtrace, in text and JSON.
    std::string names;
    const size_t backtrace = run.err.find("backtrace:");
    ASSERT_NE(backtrace, std::string::npos) << run.err;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        const std::string frame = expand(c.frames[i]);
        const size_t split = frame.find(" at ");
        const std::string function = frame.substr(0, split);
        const std::string where = split == std::string::npos ? "" : frame.substr(split + 4);
        const size_t start = run.err.find("    #" + std::to_string(i) + " ", backtrace);
        ASSERT_NE(start, std::string::npos) << "no frame #" << i << ":\n" << run.err;
        const std::string line = run.err.substr(start, run.err.find('\n', start) - start);
        EXPECT_NE(line.find(" " + function), std::string::npos) << frame << ": " << line;
        EXPECT_NE(line.find(where), std::string::npos) << frame << ": " << line;
        const std::string key = "stop_frame_" + std::to_string(i) + "_";
        EXPECT_EQ(report.text(key + "function"), function) << json;
        if (!where.empty()) {
            EXPECT_NE(report.text(key + "source").find(where), std::string::npos) << json;
        }
        names += (i ? " <- " : "") + function;
    }
    EXPECT_EQ(report.text("stop_backtrace").rfind(names, 0), 0u) << json;
    EXPECT_NE(report.text("stop_backtrace").find("main"), std::string::npos) << json;
    // Texts as given; sources end with the file and line given.
    for (const auto& [key, value] : c.fields) {
        const std::string text = report.text(key);
        const std::string wanted = expand(value);
        if (key.find("_source") != std::string::npos)
            EXPECT_TRUE(text.size() >= wanted.size() &&
                        text.compare(text.size() - wanted.size(), wanted.size(), wanted) == 0)
                << key << "\n"
                << json;
        else
            EXPECT_EQ(text, wanted) << key << "\n" << json;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modules, DebugFault,
    testing::Values(
        DebugFaultCase{"double_free",
                       {"double free of a 24-byte block at 0x", " allocated in makeBlock at ",
                        "{allocated}", ", first freed in dropBlock at ", "{first free}"},
                       {"dropAgain at {second free}"},
                       {{"stop_heap_problem", "double free"},
                        {"stop_heap_allocated_function", "makeBlock"},
                        {"stop_heap_freed_function", "dropBlock"},
                        {"stop_heap_block_size", "24"}}},
        DebugFaultCase{"overrun_1",
                       {"heap block overrun: 1 byte written past the end of a 24-byte block at 0x",
                        " allocated in makeBlock at ", "{allocated}", ", found as it was freed"},
                       {"dropBlock at {first free}"},
                       {{"stop_heap_problem", "overrun"},
                        {"stop_heap_overrun_bytes", "1"},
                        {"stop_heap_allocated_function", "makeBlock"},
                        {"stop_heap_allocated_source", "{allocated}"}}},
        DebugFaultCase{
            "overrun_16",
            {"heap block overrun: 16 bytes written past the end of a 24-byte block at 0x",
             " allocated in makeBlock at ", "{allocated}", ", found as it was freed"},
            {"dropBlock at {first free}"},
            {{"stop_heap_problem", "overrun"},
             {"stop_heap_overrun_bytes", "16"},
             {"stop_heap_allocated_function", "makeBlock"}}},
        DebugFaultCase{"interior_free",
                       {"free of 0x", ", 8 bytes into a 24-byte block at 0x",
                        " allocated in makeBlock at ", "{allocated}"},
                       {"dropAgain at {second free}"},
                       {{"stop_heap_problem", "free of an address inside a block"}}},
        DebugFaultCase{"inlined",
                       {"memory access outside guest RAM"},
                       {"level3 at {inlined write}", "level2 at {level2 calls}",
                        "level1 at {level1 calls}", "crashInlined at {crashInlined calls}"},
                       {}},
        DebugFaultCase{
            "tail_call",
            {"memory access outside guest RAM"},
            {"storeLast at {tail-called write}", "passOn", "tailCall at {tailCall calls}"},
            {}},
        DebugFaultCase{"firmware_overrun",
                       {"heap block overrun: fsys_fread wrote 16 bytes past the end of a 24-byte "
                        "block at 0x",
                        " allocated in makeBlock at ", "{allocated}"},
                       {"readTooMuch at {firmware write}"},
                       {{"stop_heap_problem", "overrun"},
                        {"stop_heap_writer", "fsys_fread"},
                        {"stop_heap_overrun_bytes", "16"},
                        {"stop_access", "write"}}},
        // Optimised: both frees are tail calls, named from the call-site records.
        DebugFaultCase{"tail_double_free",
                       {"double free of a 24-byte block at 0x", " allocated in makeBlock at ",
                        "{allocated}", ", first freed in releaseFirst at ", "{first tail free}"},
                       {"releaseAgain at {second tail free}"},
                       {{"stop_heap_problem", "double free"},
                        {"stop_heap_allocated_function", "makeBlock"},
                        {"stop_heap_freed_function", "releaseFirst"},
                        {"stop_heap_freed_source", "{first tail free}"}}},
        // Never freed: found as the runtime frees it at the end, told at its allocation.
        DebugFaultCase{"held_overrun",
                       {"heap block overrun: 1 byte written past the end of a 24-byte block at 0x",
                        " allocated in makeBlock at ", "{allocated}",
                        ", found as the runtime freed it at the module's end"},
                       {"makeBlock at {allocated}", "faultHere at {held allocation}"},
                       {{"stop_heap_problem", "overrun"},
                        {"stop_heap_allocated_function", "makeBlock"},
                        {"stop_heap_allocated_source", "{allocated}"}}},
        DebugFaultCase{"library",
                       {"memory access outside guest RAM"},
                       {"TTF_SizeUNICODE", "TTF_RenderUNICODE_Solid", "TTF_RenderUTF8_Solid",
                        "renderWithoutFont at {render}"},
                       {}}),
    printName);

// The overrun's message names the block's address and allocation site too.
TEST(DebugFault, AnOverrunNamesTheBlockAndWhereItWasAllocated) {
    const std::string module = std::string(MODULE_DIR) + "/debug_fault_overrun_16.app";
    const sim_support::Outcome run = sim_support::Process(SIMULATOR)
                                         .args({"--headless", "--until", "10s", module})
                                         .timeout(60)
                                         .run();
    EXPECT_NE(run.err.find("past the end of a 24-byte block at 0x"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("allocated in makeBlock at "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(expand("{allocated}") + ", found as it was freed"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("found as it was freed"), std::string::npos) << run.err;
}

// The one line a run ends with (and a JUnit message quotes) names the
// module's function and line that freed, not an address: after a tail call
// too, and at the allocation of a block the module never freed.
TEST(DebugFault, TheFirstLineNamesTheFunctionAndLine) {
    const struct {
        const char* module;
        std::vector<std::string> says; // in order; the sources end with the marker's file and line
    } cases[] = {
        {"double_free", {"(called from dropAgain at ", "{second free})"}},
        {"tail_double_free", {"(called from releaseAgain at ", "{second tail free})"}},
        {"held_overrun",
         {", found as the runtime freed it at the module's end (allocated in makeBlock at ",
          "{allocated})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        const std::string module = std::string(MODULE_DIR) + "/debug_fault_" + c.module + ".app";
        const sim_support::Outcome run = sim_support::Process(SIMULATOR)
                                             .args({"--headless", "--until", "10s", module})
                                             .timeout(60)
                                             .run();
        const std::string first = run.err.substr(0, run.err.find('\n'));
        EXPECT_EQ(first.rfind("vandro-sim: free(0x", 0), 0u) << run.err;
        size_t at = 0;
        for (const std::string& piece : c.says) {
            at = first.find(expand(piece), at);
            EXPECT_NE(at, std::string::npos) << expand(piece) << "\n" << first;
        }
        EXPECT_EQ(first.back(), ')') << first;
        EXPECT_EQ(first.find("called from 0x"), std::string::npos) << first;
    }
}

// Without guards the same module runs on unhindered: the guard is what finds it.
TEST(DebugFault, WithoutGuardsAnOverrunGoesUnnoticed) {
    const std::string module = std::string(MODULE_DIR) + "/debug_fault_overrun_1.app";
    const sim_support::Outcome run =
        sim_support::Process(SIMULATOR)
            .args({"--headless", "--until", "10s", "--heap-guard", "0", module})
            .timeout(60)
            .run();
    EXPECT_EQ(run.status, 0) << run.err;
}

} // namespace
