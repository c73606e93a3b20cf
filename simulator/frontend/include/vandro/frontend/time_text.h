#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vandro::frontend {

// Virtual times as users write them: "1.5s", "250ms", "16667us", or a plain
// number of milliseconds ("40" = 40 ms). Fractions are allowed as long as
// they come to whole microseconds. Throws Error naming the bad text.
uint64_t parseTime(std::string_view text);

// The shortest exact form parseTime reads back: "2s", "1500ms", "16667us".
std::string formatTime(uint64_t microseconds);

} // namespace vandro::frontend
