#pragma once

#include <cstdint>
#include <string_view>

namespace vandro::frontend {

// A date as users write it, in UTC: "2024-01-01", "2024-06-30T18:45" or
// "2024-06-30T18:45:10", a space allowed for the T and a Z at the end; years
// 1970 to 9999. Gives microseconds since 1970-01-01 00:00 UTC. Throws Error
// naming the bad text.
int64_t parseDate(std::string_view text);

} // namespace vandro::frontend
