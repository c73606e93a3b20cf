#pragma once

#include "vandro/sim/drive.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandro::sim {

// The firmware's open files. Handles are guest addresses of file blocks the
// firmware owns: never null, and checked on every use, so a stale or made-up
// handle is refused rather than followed.
class FileTable {
  public:
    static constexpr unsigned kMaxOpen = 32;

    FileTable();

    // The host mode for a firmware mode text ("rb", "w+", "ab+"...), or none.
    static std::optional<std::string> hostMode(std::string_view mode);

    // The open(2) access and creation flags of a firmware mode text, or none.
    static std::optional<int> openFlags(std::string_view mode);

    // Opens the regular file at `place`; 0 for anything else, a bad mode or a
    // full table.
    uint32_t open(const Drive::Place& place, std::string_view mode);
    std::FILE* find(uint32_t handle) const;
    int close(uint32_t handle);
    unsigned openCount() const;

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::vector<std::unique_ptr<std::FILE, Closer>> files_;
};

} // namespace vandro::sim
