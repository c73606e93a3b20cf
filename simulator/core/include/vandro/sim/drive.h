#pragma once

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

    struct Place {
        std::filesystem::path host;
        bool isRoot = false;   // A:\ itself, which only holds the folder
        bool isFolder = false; // the module's folder itself
    };

    // The host place a firmware path names, or nothing when it lies outside
    // the module's folder (other drives, ".." above the root, links that
    // lead out of the folder, names the host cannot hold).
    std::optional<Place> resolve(std::string_view path) const;

    // The module's path as the firmware hands it to AppMain.
    std::string guestPathOf(const std::string& fileName) const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::optional<std::vector<std::string>> components(std::string_view path) const;
    std::filesystem::path matchCase(const std::filesystem::path& dir,
                                    const std::string& name) const;
    bool insideFolder(const std::filesystem::path& host) const;

    std::filesystem::path folder_;
    std::filesystem::path canonicalFolder_;
    std::string folderName_;
};

// Firmware text (Latin-1) to the host's UTF-8, and back; characters past
// Latin-1 become '?'.
std::string latin1ToUtf8(std::string_view text);
std::string utf8ToLatin1(std::string_view text);

} // namespace vandro::sim
