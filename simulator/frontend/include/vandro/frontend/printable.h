#pragma once

#include <string>
#include <string_view>

namespace vandro::frontend {

// The text as it may go to a terminal: control characters and bytes that are
// not UTF-8 become \xNN, so a binary file named by mistake cannot garble the
// user's terminal. Line feeds and tabs stay.
std::string printable(std::string_view text);

} // namespace vandro::frontend
