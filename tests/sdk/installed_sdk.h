// The SDK this tree installs (build/sdk), which the projects of the tests
// build with.
#pragma once

#include <filesystem>

namespace sdk_test {

inline const std::filesystem::path kSdk = SDK_DIR;

} // namespace sdk_test
