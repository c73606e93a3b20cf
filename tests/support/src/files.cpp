/*
 * Reads a file's bytes whole; when opening fails the stream yields nothing, so the result is
 * empty.
 */
#include "sim_support/files.h"

#include <fstream>
#include <iterator>

namespace sim_support {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace sim_support
