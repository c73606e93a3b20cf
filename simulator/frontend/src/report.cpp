/*
 * Serialises a run's results to a JSON object with a fixed key order and writes it to a file. The
 * result and the error appear only as their data allows, and per-priority counts and debug fields
 * are appended as extra keys.
 */
#include "vandro/frontend/report.h"

#include "json_text.h"
#include "vandro/frontend/error.h"

#include <fstream>

namespace vandro::frontend {

double RunReport::instructionsPerSecond() const {
    // Gives 0 instead of dividing by a zero or negative run time.
    return realSeconds > 0 ? static_cast<double>(instructions) / realSeconds : 0.0;
}

std::string RunReport::toJson() const {
    JsonObject json;
    // A missing result is written as null, so the key is always present.
    if (result)
        json.integer("result", *result);
    else
        json.null("result");
    json.text("exit_reason", exitReason)
        .unsignedInteger("virtual_time_us", virtualMicroseconds)
        .unsignedInteger("instructions", instructions)
        .real("instructions_per_second", instructionsPerSecond())
        .unsignedInteger("frames_flushed", framesFlushed)
        .unsignedInteger("audio_buffers_played", audioBuffersPlayed)
        .unsignedInteger("audio_underruns", audioUnderruns)
        .unsignedInteger("heap_blocks_held", heapBlocksHeld)
        .unsignedInteger("heap_bytes_held", heapBytesHeld)
        .unsignedInteger("tasks_alive", tasksAlive)
        .unsignedInteger("heap_allocations", heapAllocations)
        .unsignedInteger("heap_peak_bytes", heapPeakBytes);
    // The error key appears only when there is an error.
    if (!error.empty())
        json.text("error", error);
    json.real("real_time_s", realSeconds)
        .unsignedInteger("host_cycles", hostCycles)
        .unsignedInteger("host_cycles_translated", hostCyclesTranslated);
    for (const auto& [priority, count] : instructionsByPriority)
        json.unsignedInteger("instructions_priority_" + std::to_string(priority), count);
    for (const auto& [key, value] : debugFields) {
        // Each debug field is written as a JSON string or integer according to the type it holds.
        if (const auto* text = std::get_if<std::string>(&value))
            json.text(key, *text);
        else
            json.integer(key, std::get<int64_t>(value));
    }
    return json.str();
}

void writeReport(const std::string& path, const RunReport& report) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << report.toJson();
    // Closing first makes the final flush part of the error check.
    out.close();
    if (!out)
        throw Error("cannot write report '" + path + "'");
}

} // namespace vandro::frontend
