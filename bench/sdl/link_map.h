// Bytes a module's link map places from each input file, by output section.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace sdlbench {

struct PlacedBytes {
    // Merged string sections count at their size before merging, a few hundred
    // bytes over the output section of a whole game module.
    std::uint64_t text = 0; // code, read-only data and unwind tables
    std::uint64_t data = 0; // initialised data, stored in the image
    std::uint64_t bss = 0;  // zeroed at start, not stored
};

// Input file as the map names it: "third_party/SDL/libSDL.a(SDL_blit_N.c.obj)",
// "game/CMakeFiles/tromble.dir/ball.cpp.obj", or "" for what the link script
// itself places (padding, words it writes).
using MapContents = std::map<std::string, PlacedBytes>;

// Reads the memory map part of a GNU ld map (what --gc-sections discarded is
// listed before it and not counted). Nothing when the file cannot be read.
std::optional<MapContents> readLinkMap(const std::filesystem::path& map);

} // namespace sdlbench
