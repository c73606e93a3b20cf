#pragma once

#include <filesystem>
#include <string>

namespace sim_support {

// The whole file, or nothing when it cannot be read: a run that wrote no
// capture reads as an empty one.
std::string readFile(const std::filesystem::path& path);

} // namespace sim_support
