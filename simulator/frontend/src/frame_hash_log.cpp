#include "vandro/frontend/frame_hash_log.h"

#include "vandro/frontend/error.h"

#include <cinttypes>
#include <cstdio>

namespace vandro::frontend {

namespace {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

uint64_t mix(uint64_t hash, uint8_t byte) {
    return (hash ^ byte) * kFnvPrime;
}

} // namespace

uint64_t hashFrame(const FrameView& frame) {
    uint64_t hash = kFnvOffset;
    const auto* base = reinterpret_cast<const uint8_t*>(frame.pixels);
    for (int y = 0; y < frame.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + y * frame.pitch);
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t p = row[x];
            hash = mix(hash, static_cast<uint8_t>(p >> 16));
            hash = mix(hash, static_cast<uint8_t>(p >> 8));
            hash = mix(hash, static_cast<uint8_t>(p));
        }
    }
    return hash;
}

FrameHashLog::FrameHashLog(const std::string& path)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_)
        throw Error("cannot create frame log '" + path + "'");
    out_ << "# virtual_us frame fnv1a64_rgb\n";
}

void FrameHashLog::record(uint64_t microseconds, uint64_t frameNumber, uint64_t hash) {
    char line[64];
    std::snprintf(line, sizeof line, "%" PRIu64 " %" PRIu64 " %016" PRIx64 "\n", microseconds,
                  frameNumber, hash);
    out_ << line;
}

void FrameHashLog::flush() {
    out_.flush();
    if (!out_)
        throw Error("cannot write frame log '" + path_ + "'");
}

} // namespace vandro::frontend
