#pragma once

#include "vandro/sim/unique_fd.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandro::sim {

// Drive A: as the module sees it. The module's own host folder appears as
// A:\GAME (the folder a console keeps its applications in); nothing else of
// the host can be named. Paths are firmware texts: a drive, then components
// separated by '\' or '/'; letters compare without case, as on the console's
// file system. Texts are Latin-1, the firmware's code page.
class Drive {
  public:
    explicit Drive(std::filesystem::path folder, std::string folderName = "GAME");

    // What a firmware path names. It was found by walking the folder one name
    // at a time with every link followed, and it keeps the host folder that
    // holds it open: every operation goes through that folder and never
    // follows a link at the last name, so nothing renamed or linked in after
    // the walk can lead an operation out of the module's folder.
    class Place {
      public:
        std::filesystem::path host; // the folder joined with the names walked
        bool isRoot = false;        // A:\ itself, which only holds the folder
        bool isFolder = false;      // the module's folder itself

        bool exists() const { return type_ != 0; }

        // A descriptor for the regular file here, opened with these open(2)
        // flags; none for anything else (a folder, a FIFO, a device, a
        // socket), and never a wait for a FIFO's other end.
        UniqueFd openRegular(int flags) const;
        bool status(struct stat& info) const;
        bool makeFolder() const;
        bool remove() const; // a file, or an empty folder
        // Fails when `to` already exists.
        bool renameTo(const Place& to) const;

      private:
        friend class Drive;
        UniqueFd parent_;
        std::string name_; // empty when the place is `parent_` itself
        mode_t type_ = 0;  // S_IFMT bits at the walk; 0 when nothing is there
    };

    // The place a firmware path names, or nothing when it lies outside the
    // module's folder (other drives, ".." above the root, links that lead out
    // of the folder, a link loop, names the host cannot hold) or when a
    // folder on the way is missing.
    std::optional<Place> resolve(std::string_view path) const;

    // The names the folder at `place` holds, in byte order, without "." and
    // "..", as the module spells them (Latin-1; a host name that has no such
    // spelling is left out, since no path could reach it); nothing when the
    // place is no folder. A:\ holds the module's folder alone.
    std::optional<std::vector<std::string>> list(const Place& place) const;

    // The module's path as the firmware hands it to AppMain.
    std::string guestPathOf(const std::string& fileName) const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    class Walk;

    std::optional<std::vector<std::string>> components(std::string_view path) const;
    // The names inside the folder that an absolute host path leads to, or
    // nothing when it ends outside the folder.
    std::optional<std::vector<std::string>> namesInside(const std::filesystem::path& absolute) const;

    std::filesystem::path folder_;
    std::string folderName_;
    UniqueFd folderFd_;
    // The folder's absolute path as given and with every link resolved,
    // name by name: an absolute link must start with one of them.
    std::vector<std::vector<std::string>> folderSpellings_;
};

// Firmware text (Latin-1) to the host's UTF-8, and back; characters past
// Latin-1 become '?'.
std::string latin1ToUtf8(std::string_view text);
std::string utf8ToLatin1(std::string_view text);

} // namespace vandro::sim
