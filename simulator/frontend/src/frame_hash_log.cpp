/*
 * Hashes the colour of every frame pixel to one 64-bit value and logs that value per frame as text
 * lines. hashFrame brings a frame's rows together and hands them to hashPixels, which spreads
 * pixel pairs over four independent lanes and then folds the lanes into one result. Only the low
 * 24 bits of each pixel count. FrameHashLog truncates its file, writes a header line, appends one
 * line per record call, and turns write failures into an Error only when flush is called.
 */
#include "vandro/frontend/frame_hash_log.h"

#include "vandro/frontend/error.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace vandro::frontend {

namespace {

constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
constexpr uint64_t kLaneSeed = 0x243f6a8885a308d3ull;
// Only the low 24 colour bits of a pixel count; the top byte never changes a hash.
constexpr uint32_t kColour = 0x00ffffff;
constexpr int kLanes = 4;

// Folds one 64-bit word into a running hash.
uint64_t mix(uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
}

// Pixels in row order, two to a 64-bit word, the words dealt round-robin to
// four lanes so that the multiplications of neighbouring words overlap: the
// hash keeps up with memory.
uint64_t hashPixels(const uint32_t* pixels, size_t count) {
    uint64_t lane[kLanes];
    // Each lane starts from a different seed, so identical words in different lanes give different
    // lane values.
    for (int i = 0; i < kLanes; ++i)
        lane[i] = kLaneSeed + static_cast<uint64_t>(i);
    const size_t pairs = count / 2;
    size_t pair = 0;
    // Whole groups of four pairs; pair k always goes to lane k % 4.
    for (; pair + kLanes <= pairs; pair += kLanes) {
        for (int i = 0; i < kLanes; ++i) {
            const uint32_t* p = pixels + 2 * (pair + i);
            lane[i] = mix(lane[i], (p[0] & kColour) | uint64_t{p[1] & kColour} << 32);
        }
    }
    // Leftover pairs continue the same k % 4 assignment; with 11 pixels there are 5 pairs, pair 4
    // goes to lane 0, and the odd pixel 10 goes to lane 5 % 4 = 1.
    for (; pair < pairs; ++pair) {
        const uint32_t* p = pixels + 2 * pair;
        lane[pair % kLanes] =
            mix(lane[pair % kLanes], (p[0] & kColour) | uint64_t{p[1] & kColour} << 32);
    }
    if (count % 2)
        lane[pairs % kLanes] = mix(lane[pairs % kLanes], pixels[count - 1] & kColour);
    // Starting from the pixel count keeps frames of different sizes apart even when their pixels
    // mix alike.
    uint64_t hash = count;
    for (uint64_t l : lane)
        hash = mix(hash, l);
    // A last shift, multiply and shift spreads every lane bit over the whole result.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    return hash ^ (hash >> 33);
}

} // namespace

uint64_t hashFrame(const FrameView& frame) {
    // Negative sizes count as zero, so such a frame hashes as an empty one.
    const size_t width = frame.width > 0 ? static_cast<size_t>(frame.width) : 0;
    const size_t height = frame.height > 0 ? static_cast<size_t>(frame.height) : 0;
    // Packed rows, or a single row, can be hashed in place, so the pitch does not matter there.
    if (frame.pitch == width * 4 || height <= 1)
        return hashPixels(frame.pixels, width * height);
    // Rows with padding between them: the hash is that of the rows put together.
    std::vector<uint32_t> rows(width * height);
    // Pitch is in bytes, so row addresses are computed from a byte pointer.
    const auto* base = reinterpret_cast<const uint8_t*>(frame.pixels);
    for (size_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + y * frame.pitch);
        std::copy(row, row + width, rows.begin() + static_cast<std::ptrdiff_t>(y * width));
    }
    return hashPixels(rows.data(), rows.size());
}

// Truncates any earlier log; the stream stays open for the object's lifetime.
FrameHashLog::FrameHashLog(const std::string& path)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_)
        throw Error("cannot create frame log '" + path + "'");
    out_ << "# virtual_us frame " << kHashName << "\n";
}

void FrameHashLog::record(uint64_t microseconds, uint64_t frameNumber, uint64_t hash) {
    // 64 bytes hold two 20-digit decimals, 16 hex digits, two spaces, a newline and the
    // terminator.
    char line[64];
    std::snprintf(line, sizeof line, "%" PRIu64 " %" PRIu64 " %016" PRIx64 "\n", microseconds,
                  frameNumber, hash);
    out_ << line;
}

// Stream errors are sticky, so a failure in any earlier record surfaces here.
void FrameHashLog::flush() {
    out_.flush();
    if (!out_)
        throw Error("cannot write frame log '" + path_ + "'");
}

} // namespace vandro::frontend
