// vandro-sim's --frame-log: one line per flushed frame, with its virtual
// time and the hash of its picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game_e2e {

struct FlushedFrame {
    uint64_t micros = 0;
    uint64_t number = 0;
    std::string hash;
};

std::vector<FlushedFrame> readFrameLog(const std::filesystem::path& path);

// The first frame flushed at or after `micros` whose picture differs from
// the last one flushed before it: the first to show what changed then.
std::optional<FlushedFrame> firstChangeAfter(const std::vector<FlushedFrame>& frames,
                                             uint64_t micros);

} // namespace game_e2e
