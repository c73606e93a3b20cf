#include "frame_log.h"

#include <fstream>
#include <sstream>

namespace game_e2e {

std::vector<FlushedFrame> readFrameLog(const std::filesystem::path& path) {
    std::vector<FlushedFrame> frames;
    std::ifstream in(path);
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
