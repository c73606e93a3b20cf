#pragma once

#include "vandro/sim/drive.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandro::sim {

// One name a search found, as the firmware's find record carries it.
struct FoundEntry {
    std::string name; // Latin-1, as the module spells it
    bool folder = false;
    int32_t size = 0; // 0 for a folder
    int32_t mtime = 0;
};

// Whether `name` fits `pattern`: '*' stands for any run of characters, '?'
// for one, letters compare without case; "*.*" fits every name, as it does
// on the console's file system.
bool fitsPattern(std::string_view pattern, std::string_view name);

// The entries that a search pattern (a folder's path, a separator, then a
// name that may hold wildcards) finds: "." and ".." first in every folder but
// A:\ itself, then the folder's names in byte order. Only what the module
// could open or list itself is found: regular files and folders, with links
// followed inside the sandbox; links that lead out, dangling links, FIFOs and
// the like are left out. Nothing when the folder is not one the module can
// reach.
std::optional<std::vector<FoundEntry>> searchFolder(const Drive& drive, std::string_view pattern);

// The firmware's open searches. Each holds the entries found when it began;
// handles are guest addresses of blocks the firmware owns, checked on every
// use as file handles are.
class FolderSearches {
  public:
    static constexpr unsigned kMaxOpen = 16;

    FolderSearches();

    // A handle for the entries, the first of which the caller has already
    // handed out; 0 when the table is full.
    uint32_t begin(std::vector<FoundEntry> entries);
    // The next entry of the search, or nothing at its end or for a bad handle.
    const FoundEntry* next(uint32_t handle);
    bool end(uint32_t handle);
    unsigned openCount() const;

  private:
    struct Search {
        std::vector<FoundEntry> entries;
        size_t at = 0;
        bool open = false;
    };
    Search* find(uint32_t handle);

    std::vector<Search> searches_;
};

} // namespace vandro::sim
