#include "vandro/sim/file_table.h"

#include "vandro/sim/guest_layout.h"

#include <fcntl.h>

namespace vandro::sim {

FileTable::FileTable() : files_(kMaxOpen) {}

std::optional<std::string> FileTable::hostMode(std::string_view mode) {
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        return std::nullopt;
    bool binary = false, update = false;
    for (char c : mode.substr(1)) {
        if (c == 'b' && !binary)
            binary = true;
        else if (c == '+' && !update)
            update = true;
        else
            return std::nullopt;
    }
    return std::string(1, mode[0]) + (update ? "+" : "") + "b";
}

std::optional<int> FileTable::openFlags(std::string_view mode) {
    const auto host = hostMode(mode);
    if (!host)
        return std::nullopt;
    const bool update = (*host)[1] == '+';
    switch ((*host)[0]) {
    case 'r':
        return update ? O_RDWR : O_RDONLY;
    case 'w':
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    default:
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    }
}

uint32_t FileTable::open(const Drive::Place& place, std::string_view mode) {
    const auto host = hostMode(mode);
    const auto flags = openFlags(mode);
    if (!host || !flags)
        return 0;
    for (unsigned i = 0; i < files_.size(); ++i) {
        if (files_[i])
            continue;
        UniqueFd fd = place.openRegular(*flags);
        if (!fd)
            return 0;
        std::FILE* f = fdopen(fd.get(), host->c_str());
        if (!f)
            return 0;
        fd.release();
        files_[i].reset(f);
        return layout::kFileBlocks + i * layout::kFileBlockSize;
    }
    return 0;
}

std::FILE* FileTable::find(uint32_t handle) const {
    if (handle < layout::kFileBlocks)
        return nullptr;
    const uint32_t offset = handle - layout::kFileBlocks;
    if (offset % layout::kFileBlockSize != 0 || offset / layout::kFileBlockSize >= files_.size())
        return nullptr;
    return files_[offset / layout::kFileBlockSize].get();
}

int FileTable::close(uint32_t handle) {
    std::FILE* f = find(handle);
    if (!f)
        return -1;
    auto& slot = files_[(handle - layout::kFileBlocks) / layout::kFileBlockSize];
    const int status = std::fclose(slot.release());
    return status == 0 ? 0 : -1;
}

unsigned FileTable::openCount() const {
    unsigned n = 0;
    for (auto& f : files_)
        n += f ? 1 : 0;
    return n;
}

} // namespace vandro::sim
