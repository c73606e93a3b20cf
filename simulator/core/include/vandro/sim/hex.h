#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vandro::sim {

// A guest address or word as the simulator's messages show it: "0x1380a70c".
inline std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

} // namespace vandro::sim
