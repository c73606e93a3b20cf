/*
 * Carries out wildcard folder searches for the guest. searchFolder splits a pattern into a folder
 * and a last part, lists the folder through Drive, and keeps each name that fitsPattern matches,
 * ignoring case, as a FoundEntry with its size and time. FolderSearches holds a fixed number of
 * result lists, handing out handles that address per-search blocks in the guest layout. next
 * returns the entries in order until end frees the slot.
 */
#include "vandro/sim/folder_search.h"

#include "vandro/sim/guest_layout.h"

#include <sys/stat.h>

#include <cctype>

namespace vandro::sim {

namespace {

bool sameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// What the module would find at `path`: a regular file or a folder, with its
// size and time; nothing for anything else.
std::optional<FoundEntry> entryAt(const Drive& drive, const std::string& path, std::string name) {
    const auto place = drive.resolve(path);
    struct stat info;
    if (!place || !place->status(info))
        return std::nullopt;
    FoundEntry entry;
    entry.name = std::move(name);
    // The root counts as a folder whatever its status says.
    entry.folder = place->isRoot || S_ISDIR(info.st_mode);
    if (!entry.folder && !S_ISREG(info.st_mode))
        return std::nullopt;
    // Folders report size 0, and file sizes are cut to 32 bits.
    entry.size = entry.folder ? 0 : static_cast<int32_t>(info.st_size);
    entry.mtime = static_cast<int32_t>(info.st_mtime);
    return entry;
}

} // namespace

bool fitsPattern(std::string_view pattern, std::string_view name) {
    // "*.*" matches every name, including names with no dot.
    if (pattern == "*.*")
        pattern = "*";
    // The usual walk with one point to come back to: the last '*' seen.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    // On a mismatch after a '*', the star takes one more name character and matching resumes after
    // it. For example, "a*c" against "abcbc" first matches the inner 'c', fails on the following
    // 'b', and retries until the star covers "bcb".
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match nothing, so "ab*" fits "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::optional<std::vector<FoundEntry>> searchFolder(const Drive& drive, std::string_view pattern) {
    // Either slash ends the folder part, and folderPath keeps the separator so names can be
    // appended directly.
    const size_t cut = pattern.find_last_of("\\/");
    const std::string folderPath(pattern.substr(0, cut == std::string_view::npos ? 0 : cut + 1));
    const std::string_view last = pattern.substr(folderPath.size());
    // A pattern ending in a separator, or a last part with a colon, is refused.
    if (last.empty() || last.find(':') != std::string_view::npos)
        return std::nullopt;
    const auto folder = drive.resolve(folderPath);
    if (!folder)
        return std::nullopt;
    const auto names = drive.list(*folder);
    if (!names)
        return std::nullopt;
    std::vector<FoundEntry> found;
    // "." and ".." are offered, when they match, for every folder but the root, and come before
    // the listed names.
    if (!folder->isRoot) {
        for (const char* dots : {".", ".."}) {
            if (!fitsPattern(last, dots))
                continue;
            if (auto entry = entryAt(drive, folderPath + dots, dots))
                found.push_back(std::move(*entry));
        }
    }
    for (const std::string& name : *names) {
        if (!fitsPattern(last, name))
            continue;
        if (auto entry = entryAt(drive, folderPath + name, name))
            found.push_back(std::move(*entry));
    }
    return found;
}

FolderSearches::FolderSearches() : searches_(kMaxOpen) {}

uint32_t FolderSearches::begin(std::vector<FoundEntry> entries) {
    for (unsigned i = 0; i < searches_.size(); ++i) {
        Search& s = searches_[i];
        if (s.open)
            continue;
        s.entries = std::move(entries);
        // next starts at index 1, so it never returns the first entry.
        s.at = 1;
        s.open = true;
        // For example, slot 1 gets the handle kSearchBlocks + kSearchBlockSize.
        return layout::kSearchBlocks + i * layout::kSearchBlockSize;
    }
    // When all kMaxOpen slots are busy, the result is 0 and the entries are dropped.
    return 0;
}

FolderSearches::Search* FolderSearches::find(uint32_t handle) {
    if (handle < layout::kSearchBlocks)
        return nullptr;
    const uint32_t offset = handle - layout::kSearchBlocks;
    if (offset % layout::kSearchBlockSize != 0 || offset / layout::kSearchBlockSize >= searches_.size())
        return nullptr;
    Search& s = searches_[offset / layout::kSearchBlockSize];
    return s.open ? &s : nullptr;
}

const FoundEntry* FolderSearches::next(uint32_t handle) {
    Search* s = find(handle);
    if (!s || s->at >= s->entries.size())
        return nullptr;
    // The pointer stays valid until end resets this search.
    return &s->entries[s->at++];
}

bool FolderSearches::end(uint32_t handle) {
    Search* s = find(handle);
    if (!s)
        return false;
    *s = Search{};
    return true;
}

unsigned FolderSearches::openCount() const {
    unsigned n = 0;
    for (const Search& s : searches_)
        n += s.open ? 1 : 0;
    return n;
}

} // namespace vandro::sim
