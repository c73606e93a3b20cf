/*
 * Tests RunReport::toJson, which prints a run's fields as a JSON object with a fixed key order,
 * two-space indent and a final newline, and writeReport, which writes that exact text to a file.
 * Besides the stored fields it derives instructions per second and adds one key per task priority
 * after the fixed keys. It writes null for a missing result or a non-finite time, and escapes the
 * exit reason.
 */
#include "temp_dir.h"
#include "vandro/frontend/error.h"
#include "vandro/frontend/report.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vandro::frontend;

TEST(RunReport, FinishedRunAsJson) {
    RunReport r;
    r.result = 0;
    r.exitReason = "returned";
    r.virtualMicroseconds = 12500000;
    // Five billion does not fit in 32 bits, so the count must survive as a 64-bit value.
    r.instructions = 5000000000;
    r.framesFlushed = 750;
    r.audioBuffersPlayed = 538;
    r.audioUnderruns = 2;
    r.heapBlocksHeld = 1;
    r.heapBytesHeld = 48;
    r.tasksAlive = 1;
    r.heapAllocations = 31;
    r.heapPeakBytes = 4096;
    // 5000000000 instructions over 2.5 s gives the 2000000000 per second expected below.
    r.realSeconds = 2.5;
    r.hostCycles = 9000;
    r.hostCyclesTranslated = 6000;
    EXPECT_EQ(r.toJson(), "{\n"
                          "  \"result\": 0,\n"
                          "  \"exit_reason\": \"returned\",\n"
                          "  \"virtual_time_us\": 12500000,\n"
                          "  \"instructions\": 5000000000,\n"
                          "  \"instructions_per_second\": 2000000000,\n"
                          "  \"frames_flushed\": 750,\n"
                          "  \"audio_buffers_played\": 538,\n"
                          "  \"audio_underruns\": 2,\n"
                          "  \"heap_blocks_held\": 1,\n"
                          "  \"heap_bytes_held\": 48,\n"
                          "  \"tasks_alive\": 1,\n"
                          "  \"heap_allocations\": 31,\n"
                          "  \"heap_peak_bytes\": 4096,\n"
                          "  \"real_time_s\": 2.5,\n"
                          "  \"host_cycles\": 9000,\n"
                          "  \"host_cycles_translated\": 6000\n"
                          "}\n");
}

TEST(RunReport, InstructionsPerTaskPriorityFollowInPriorityOrder) {
    RunReport r;
    // Given as 10, 5, 6, the keys come out as 5, 6, 10: numeric order, since in text order 10
    // would come before 5. The last one carries no comma.
    r.instructionsByPriority = {{10, 700}, {5, 40}, {6, 900}};
    const std::string json = r.toJson();
    EXPECT_NE(json.find("  \"host_cycles_translated\": 0,\n"
                        "  \"instructions_priority_5\": 40,\n"
                        "  \"instructions_priority_6\": 900,\n"
                        "  \"instructions_priority_10\": 700\n}"),
              std::string::npos)
        << json;
}

TEST(RunReport, UnfinishedRunHasNullResultAndEscapedReason) {
    RunReport r;
    r.result = std::nullopt;
    r.exitReason = "unknown service \"foo\\bar\"\n\tat\x01 0x1380 \xc3\xa9";
    const std::string json = r.toJson();
    EXPECT_NE(json.find("\"result\": null,"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("exit_reason": "unknown service \"foo\\bar\"\n\tat\u0001 0x1380 )"
                        "\xc3\xa9\","),
              std::string::npos)
        << json;
    // No time measured: no made-up speed.
    EXPECT_NE(json.find("\"instructions_per_second\": 0,"), std::string::npos) << json;
}

TEST(RunReport, NegativeResultAndNonFiniteTimeStayValidJson) {
    RunReport r;
    r.result = -3;
    // Infinity has no JSON form, so it must be written as null.
    r.realSeconds = std::numeric_limits<double>::infinity();
    const std::string json = r.toJson();
    EXPECT_NE(json.find("\"result\": -3,"), std::string::npos);
    EXPECT_NE(json.find("\"real_time_s\": null,\n"), std::string::npos) << json;
}

TEST(RunReport, WrittenToAFile) {
    TempDir dir;
    RunReport r;
    r.result = 1;
    writeReport(dir.file("report.json"), r);
    // The file holds exactly the text toJson() returns, and a missing folder throws Error.
    EXPECT_EQ(readFile(dir.file("report.json")), r.toJson());
    EXPECT_THROW(writeReport(dir.file("missing/report.json"), r), Error);
}
