// The sizes of a module image: the bytes its file carries for the loader to
// place (text and data), and the bytes it takes in memory (bss included).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct ModuleSize {
    uint64_t raw = 0;
    uint64_t inMemory = 0;
};

// From the image's first loadable segment; nothing when the file is no
// 32-bit ELF image.
std::optional<ModuleSize> moduleSize(const std::filesystem::path& image);
