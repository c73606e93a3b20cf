#pragma once

#include "vandro/sim/drive.h"
#include "vandro/sim/drive_space.h"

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
// handle is refused rather than followed. What the files take on the drive is
// counted in `space`; a full drive or a full table is a refusal, never more.
class FileTable {
  public:
    static constexpr unsigned kMaxOpen = 32;
    static constexpr unsigned kMostOpen = 1024; // file blocks the firmware has

    explicit FileTable(DriveSpace& space, unsigned maxOpen = kMaxOpen);

    // The host mode for a firmware mode text ("rb", "w+", "ab+"...), or none.
    static std::optional<std::string> hostMode(std::string_view mode);

    // The open(2) access and creation flags of a firmware mode text, or none.
    static std::optional<int> openFlags(std::string_view mode);

    // Opens the regular file at `place`; 0 for anything else, a bad mode, a
    // full table, or a new file on a full drive.
    uint32_t open(const Drive::Place& place, std::string_view mode);
    std::FILE* find(uint32_t handle) const;
    // Writes what fits on the drive of `bytes` bytes: the count written, or
    // nothing after a host error or for a bad handle.
    std::optional<uint32_t> write(uint32_t handle, const uint8_t* data, uint32_t bytes);
    int close(uint32_t handle);
    unsigned openCount() const;
    // Whether one of the open files is this host file (st_dev and st_ino).
    bool holds(const struct stat& file) const;
    DriveSpace& space() { return space_; }

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    struct Open {
        std::unique_ptr<std::FILE, Closer> file;
        bool append = false; // every write goes to the end
        uint64_t end = 0;    // the furthest end this handle wrote, maybe still buffered
    };
    Open* slot(uint32_t handle);

    DriveSpace& space_;
    std::vector<Open> files_;
};

} // namespace vandro::sim
