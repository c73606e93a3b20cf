// Whole-file reading and writing for the command-line tools.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace modimage {

inline std::optional<std::vector<uint8_t>> loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Reads every byte up to the end of the stream; a read error partway through yields a shorter
    // vector, not nullopt.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline bool saveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // True only if the open and the write both succeeded; the trunc mode empties an existing file
    // as soon as it is opened.
    return static_cast<bool>(out);
}

} // namespace modimage
