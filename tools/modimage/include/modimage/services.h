// The firmware services a module imports, in slot order (from runtime/services.list).
#pragma once

#include <string>
#include <vector>

namespace modimage {

const std::vector<std::string>& services();

} // namespace modimage
