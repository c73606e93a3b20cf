/*
 * Parses a frame log into records and finds in it the first frame that shows a change made at a
 * given time.
 */
#include "frame_log.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace game_e2e {

std::vector<FlushedFrame> readFrameLog(const std::filesystem::path& path) {
    std::vector<FlushedFrame> frames;
    std::ifstream in(path);
    std::string header;
    if (!std::getline(in, header))
        return frames;
    // "# virtual_us frame HASH_NAME": hashes are compared only with each
    // other, so any hash will do, but it must be the log this reader knows.
    std::istringstream columns(header);
    std::string mark, time, number, hashName;
    if (!(columns >> mark >> time >> number >> hashName) || mark != "#" ||
        time != "virtual_us" || number != "frame")
        throw std::runtime_error("not a frame log: " + path.string());
    // Blank lines, comment lines and lines that do not parse are skipped.
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        FlushedFrame frame;
        if (fields >> frame.micros >> frame.number >> frame.hash)
            frames.push_back(frame);
    }
    return frames;
}

std::optional<FlushedFrame> firstChangeAfter(const std::vector<FlushedFrame>& frames,
                                             uint64_t micros) {
    // before keeps the last frame earlier than micros, and later frames are compared with it, not
    // with each other. For frames at 10, 20 and 30 us hashed a, a, b with micros 15, the frame at
    // 20 matches 10's hash, so the one at 30 is returned. With no earlier frame, the first frame
    // at or after micros is returned.
    const FlushedFrame* before = nullptr;
    for (const FlushedFrame& frame : frames) {
        if (frame.micros < micros)
            before = &frame;
        else if (before == nullptr || frame.hash != before->hash)
            return frame;
    }
    return std::nullopt;
}

} // namespace game_e2e
