/*
 * Keeps a fixed table of host stdio streams opened for the guest, and hands out guest handles that
 * are the addresses of per-slot blocks in the guest layout. hostMode checks a guest mode string
 * and normalises it, openFlags turns it into open flags, and open uses both to open the place,
 * wrap the descriptor in a stream and claim the lowest free slot. Creating or truncating a file in
 * open, and every write, is reported to the shared DriveSpace, so the drive's entry count and used
 * size follow the host files. slot maps a handle back to its entry, and close frees it.
 */
#include "vandro/sim/file_table.h"

#include "vandro/sim/guest_layout.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace vandro::sim {

FileTable::FileTable(DriveSpace& space, unsigned maxOpen)
    : space_(space), files_(std::clamp(maxOpen, 1u, kMostOpen)) {}

std::optional<std::string> FileTable::hostMode(std::string_view mode) {
    // Only a leading r, w or a is accepted, and an empty mode is refused.
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        return std::nullopt;
    bool binary = false, update = false;
    // Each of 'b' and '+' may follow the letter once, in either order; a repeat or any other
    // character rejects the mode.
    for (char c : mode.substr(1)) {
        if (c == 'b' && !binary)
            binary = true;
        else if (c == '+' && !update)
            update = true;
        else
            return std::nullopt;
    }
    // The host mode is always binary: "w+", "wb+" and "w+b" all become "w+b", and "r" becomes
    // "rb".
    return std::string(1, mode[0]) + (update ? "+" : "") + "b";
}

std::optional<int> FileTable::openFlags(std::string_view mode) {
    const auto host = hostMode(mode);
    if (!host)
        return std::nullopt;
    // Index 1 always exists, because hostMode appends at least "b".
    const bool update = (*host)[1] == '+';
    switch ((*host)[0]) {
    case 'r':
        return update ? O_RDWR : O_RDONLY;
    case 'w':
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    // Only 'a' reaches here, since hostMode accepts no other letter.
    default:
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    }
}

uint32_t FileTable::open(const Drive::Place& place, std::string_view mode) {
    const auto host = hostMode(mode);
    const auto flags = openFlags(mode);
    if (!host || !flags)
        return 0;
    const auto free = std::find_if(files_.begin(), files_.end(),
                                   [](const Open& o) { return !o.file; });
    if (free == files_.end())
        return 0;
    struct stat before {};
    // before.st_size is read later only when existed is true.
    const bool existed = place.exists() && place.status(before);
    const bool creates = !existed && (*flags & O_CREAT) != 0;
    // A new file takes a drive entry before the host open, and a failed open gives it back through
    // removed(0).
    if (creates && !space_.takeEntry())
        return 0;
    UniqueFd fd = place.openRegular(*flags);
    std::FILE* f = fd ? fdopen(fd.get(), host->c_str()) : nullptr;
    if (!f) {
        if (creates)
            space_.removed(0);
        return 0;
    }
    // The stream now uses the descriptor, so fd lets go of it instead of closing it.
    fd.release();
    // Truncating an existing file tells the drive space that its old size is now 0.
    if (existed && (*flags & O_TRUNC) != 0)
        space_.resized(static_cast<uint64_t>(before.st_size), 0);
    free->file.reset(f);
    free->append = (*flags & O_APPEND) != 0;
    // end is the furthest byte this handle has written, and starts at 0 for each open.
    free->end = 0;
    const auto index = static_cast<uint32_t>(free - files_.begin());
    // For example, slot 2 gets the handle kFileBlocks + 2 * kFileBlockSize.
    return layout::kFileBlocks + index * layout::kFileBlockSize;
}

FileTable::Open* FileTable::slot(uint32_t handle) {
    if (handle < layout::kFileBlocks)
        return nullptr;
    const uint32_t offset = handle - layout::kFileBlocks;
    // A handle must land exactly on the start of a block inside the table; any address in between
    // gives null.
    if (offset % layout::kFileBlockSize != 0 || offset / layout::kFileBlockSize >= files_.size())
        return nullptr;
    Open& open = files_[offset / layout::kFileBlockSize];
    return open.file ? &open : nullptr;
}

std::FILE* FileTable::find(uint32_t handle) const {
    Open* open = const_cast<FileTable*>(this)->slot(handle);
    return open ? open->file.get() : nullptr;
}

std::optional<uint32_t> FileTable::write(uint32_t handle, const uint8_t* data, uint32_t bytes) {
    Open* open = slot(handle);
    if (!open)
        return std::nullopt;
    std::FILE* f = open->file.get();
    // The file's size: as the host has it, or as far as this handle's
    // buffered bytes reach.
    struct stat info;
    const long position = std::ftell(f);
    if (fstat(fileno(f), &info) != 0 || position < 0)
        return std::nullopt;
    // stdio may still buffer written bytes, so the larger of the host size and end is taken as the
    // size.
    const uint64_t size = std::max(open->end, static_cast<uint64_t>(info.st_size));
    // In append mode the bytes land at the end, wherever the position is.
    const uint64_t at = open->append ? size : static_cast<uint64_t>(position);
    // fitting says how many of the bytes the drive space allows, and a zero skips fwrite.
    const auto fits = static_cast<size_t>(space_.fitting(size, at, bytes));
    const size_t put = fits == 0 ? 0 : std::fwrite(data, 1, fits, f);
    // A short write without a stream error is still returned as a count.
    if (put == 0 && fits != 0 && std::ferror(f))
        return std::nullopt;
    // Nothing written leaves the file as it was, however far past its end.
    const uint64_t end = put == 0 ? size : std::max(size, at + put);
    // For example, size 100, at 90 and put 20 give an end of 110, so resized hears the file grew
    // from 100 to 110.
    space_.resized(size, end);
    open->end = end;
    return static_cast<uint32_t>(put);
}

int FileTable::close(uint32_t handle) {
    Open* open = slot(handle);
    if (!open)
        return -1;
    // release empties the slot before fclose runs, so the slot is free even when fclose fails.
    const int status = std::fclose(open->file.release());
    return status == 0 ? 0 : -1;
}

// Device and inode are compared, so a file reached by another path still matches.
bool FileTable::holds(const struct stat& file) const {
    for (const Open& open : files_) {
        struct stat info;
        if (open.file && fstat(fileno(open.file.get()), &info) == 0 &&
            info.st_dev == file.st_dev && info.st_ino == file.st_ino)
            return true;
    }
    return false;
}

unsigned FileTable::openCount() const {
    unsigned n = 0;
    for (const Open& open : files_)
        n += open.file ? 1 : 0;
    return n;
}

} // namespace vandro::sim
