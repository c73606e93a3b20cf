/*
 * Provides the fsys_* file services. Each call reads its path arguments from guest memory and
 * resolves them through the drive to a Place. It then acts on the Place directly or passes it to
 * the file table, which holds open host files and the drive's space accounting. Searches keep
 * their found entries in a separate table keyed by the handle fsys_findfirst returns.
 * Handle-returning calls fail with 0, the others shown with kFailed, except fsys_fclose, which
 * returns what the file table's close gives.
 */
#include "vandro/sim/drive.h"
#include "vandro/sim/file_table.h"
#include "vandro/sim/folder_search.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"

#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace vandro::sim {

namespace {

constexpr uint32_t kFailed = static_cast<uint32_t>(-1);
constexpr size_t kPathLimit = 4096;
constexpr uint8_t kAttributeFolder = 0x10;
constexpr uint8_t kAttributeFile = 0x20;

// A path text from the module; nothing when it is too long to be a path.
std::optional<std::string> readPath(const GuestMemory& memory, uint32_t address) {
    std::string text;
    // A path with no terminator within kPathLimit bytes yields nothing.
    for (uint32_t i = 0; i < kPathLimit; ++i) {
        const char c = static_cast<char>(memory.read8(address + i));
        if (c == '\0')
            return text;
        text.push_back(c);
    }
    return std::nullopt;
}

std::optional<Drive::Place> place(const Drive& drive, const GuestMemory& memory, uint32_t address) {
    const auto path = readPath(memory, address);
    // Nothing both for a path that cannot be read and one the drive cannot resolve.
    return path ? drive.resolve(*path) : std::nullopt;
}

// Bytes of `count` elements of `size`, or nothing when that cannot be a buffer.
std::optional<uint32_t> transferBytes(uint32_t size, uint32_t count) {
    // Computed in 64 bits, so size 0x10000 times count 0x10000 is caught as 2^32 instead of
    // wrapping to 0.
    const uint64_t bytes = uint64_t{size} * count;
    if (bytes > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<uint32_t>(bytes);
}

// The find record: attributes (as fsys_stat's byte 2), size, time, name.
constexpr uint32_t kFindRecordSize = 268;
constexpr uint32_t kFindNameSize = 256;

void writeFound(GuestMemory& memory, uint32_t record, const FoundEntry& entry) {
    // Zeroed first so the name, cut to 255 bytes at offset 12, always ends in a NUL inside the 268
    // bytes.
    uint8_t bytes[kFindRecordSize] = {};
    bytes[0] = entry.folder ? kAttributeFolder : kAttributeFile;
    std::memcpy(bytes + 4, &entry.size, 4);
    std::memcpy(bytes + 8, &entry.mtime, 4);
    entry.name.copy(reinterpret_cast<char*>(bytes + 12), kFindNameSize - 1);
    memory.write(record, bytes, sizeof bytes);
}

} // namespace

void FileServices::installSearches(ServiceTable& t) {
    t.provide("fsys_findfirst", [this](ServiceCall& c) {
        const auto pattern = readPath(c.memory(), c.arg(0));
        const uint32_t record = c.arg(1);
        c.memory().at(record, kFindRecordSize);
        auto found = pattern ? searchFolder(drive_, *pattern) : std::nullopt;
        // No match returns 0 as a failure does, and no search is kept.
        if (!found || found->empty())
            return c.result(0);
        writeFound(c.memory(), record, found->front());
        // The first entry is written now; findnext hands out the rest through the returned handle.
        c.result(searches_.begin(std::move(*found)));
    });
    t.provide("fsys_findnext", [this](ServiceCall& c) {
        const uint32_t record = c.arg(1);
        const FoundEntry* entry = searches_.next(c.arg(0));
        if (!entry)
            return c.result(kFailed);
        c.memory().at(record, kFindRecordSize);
        writeFound(c.memory(), record, *entry);
        c.result(0);
    });
    t.provide("fsys_findclose",
              [this](ServiceCall& c) { c.result(searches_.end(c.arg(0)) ? 0 : kFailed); });
}

void FileServices::install(ServiceTable& t) {
    installSearches(t);
    t.provide("fsys_fopen", [this](ServiceCall& c) {
        const auto where = place(drive_, c.memory(), c.arg(0));
        const auto mode = readPath(c.memory(), c.arg(1));
        // The drive root and the module's folder cannot be opened as files.
        if (!where || !mode || where->isRoot || where->isFolder)
            return c.result(0);
        c.result(files_.open(*where, *mode));
    });
    t.provide("fsys_fread", [this](ServiceCall& c) {
        std::FILE* f = files_.find(c.arg(3));
        const uint32_t size = c.arg(1);
        const auto bytes = transferBytes(size, c.arg(2));
        if (!f || !bytes)
            return c.result(kFailed);
        if (*bytes == 0)
            return c.result(0);
        c.memory().at(c.arg(0), *bytes);
        // Read into a host buffer first so only the bytes actually read reach guest memory.
        std::vector<uint8_t> data(*bytes);
        const size_t got = std::fread(data.data(), 1, data.size(), f);
        // Whole elements only: size 4, count 3 and 10 bytes left put 10 bytes in memory and return
        // 2.
        const uint32_t whole = static_cast<uint32_t>(got / size);
        // Bytes of a partial element still land, as they would from a DMA.
        c.memory().write(c.arg(0), data.data(), got);
        // Only a read that got nothing and set the error flag fails; end of file returns the
        // count, which may be 0.
        c.result(got == 0 && std::ferror(f) ? kFailed : whole);
    });
    t.provide("fsys_fwrite", [this](ServiceCall& c) {
        std::FILE* f = files_.find(c.arg(3));
        const uint32_t size = c.arg(1);
        const auto bytes = transferBytes(size, c.arg(2));
        if (!f || !bytes)
            return c.result(kFailed);
        if (*bytes == 0)
            return c.result(0);
        // What does not fit on the drive is left out: the count tells the
        // module how much was written.
        const uint8_t* data = c.memory().at(c.arg(0), *bytes);
        const auto put = files_.write(c.arg(3), data, *bytes);
        // For example, size 8 with 20 bytes put returns 2.
        c.result(put ? *put / size : kFailed);
    });
    t.provide("fsys_fseek", [this](ServiceCall& c) {
        std::FILE* f = files_.find(c.arg(0));
        const int32_t offset = c.signedArg(1);
        const uint32_t origin = c.arg(2);
        static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        // origin indexes kOrigins only after values above 2 are rejected; the signed offset allows
        // seeking backwards.
        if (!f || origin > 2 || std::fseek(f, offset, kOrigins[origin]) != 0)
            return c.result(kFailed);
        // The new position is the result, and ftell's -1 on error becomes all ones, the same as
        // kFailed.
        c.result(static_cast<uint32_t>(std::ftell(f)));
    });
    t.provide("fsys_ftell", [this](ServiceCall& c) {
        std::FILE* f = files_.find(c.arg(0));
        c.result(f ? static_cast<uint32_t>(std::ftell(f)) : kFailed);
    });
    t.provide("fsys_feof", [this](ServiceCall& c) {
        std::FILE* f = files_.find(c.arg(0));
        c.result(f ? (std::feof(f) ? 1 : 0) : kFailed);
    });
    t.provide("fsys_ferror", [this](ServiceCall& c) {
        std::FILE* f = files_.find(c.arg(0));
        c.result(f ? (std::ferror(f) ? 1 : 0) : kFailed);
    });
    t.provide("fsys_fclose",
              [this](ServiceCall& c) { c.result(static_cast<uint32_t>(files_.close(c.arg(0)))); });
    t.provide("fsys_flush_cache", [this](ServiceCall& c) {
        std::FILE* f = files_.find(c.arg(0));
        c.result(f && std::fflush(f) == 0 ? 0 : kFailed);
    });
    t.provide("fsys_stat", [this](ServiceCall& c) {
        const auto where = place(drive_, c.memory(), c.arg(0));
        const uint32_t record = c.arg(1);
        c.memory().at(record, 24);
        struct stat info;
        if (!where || !where->status(info))
            return c.result(kFailed);
        // Record: byte 2 holds attributes, bytes 8..11 the size (0 for folders), and bytes 16..19
        // and 20..23 both the modification time; the rest stays zero.
        uint8_t bytes[24] = {};
        const bool folder = where->isRoot || S_ISDIR(info.st_mode);
        bytes[2] = folder ? kAttributeFolder : kAttributeFile;
        const int32_t size = folder ? 0 : static_cast<int32_t>(info.st_size);
        const int32_t mtime = static_cast<int32_t>(info.st_mtime);
        std::memcpy(bytes + 8, &size, 4);
        std::memcpy(bytes + 16, &mtime, 4);
        std::memcpy(bytes + 20, &mtime, 4);
        c.memory().write(record, bytes, sizeof bytes);
        c.result(0);
    });
    t.provide("fsys_mkdir", [this](ServiceCall& c) {
        const auto where = place(drive_, c.memory(), c.arg(0));
        DriveSpace& space = files_.space();
        bool made = false;
        // The entry's cluster is taken before the host call, so a full drive refuses without
        // touching the host; if mkdirat fails, a zero-size removal is reported to the space.
        if (where && !where->isRoot && !where->isFolder && space.takeEntry()) {
            made = where->makeFolder();
            if (!made)
                space.removed(0);
        }
        c.result(made ? 0 : kFailed);
    });
    t.provide("fsys_remove", [this](ServiceCall& c) {
        const auto where = place(drive_, c.memory(), c.arg(0));
        struct stat info;
        // Status is read before removing, because afterwards the size can no longer be read.
        const bool known = where && where->status(info);
        const bool removed = where && !where->isRoot && !where->isFolder && where->remove();
        // A file still open keeps its room on the host until it is closed.
        if (removed && known && !files_.holds(info))
            files_.space().removed(S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0);
        c.result(removed ? 0 : kFailed);
    });
    t.provide("fsys_rename", [this](ServiceCall& c) {
        const auto from = place(drive_, c.memory(), c.arg(0));
        const auto to = place(drive_, c.memory(), c.arg(1));
        // Both ends must be ordinary names under the folder, the source must exist and the
        // destination must not; renameTo still refuses a destination that appears in between.
        const bool movable = from && to && !from->isRoot && !from->isFolder && !to->isRoot &&
                             !to->isFolder && from->exists() && !to->exists();
        c.result(movable && from->renameTo(*to) ? 0 : kFailed);
    });
}

} // namespace vandro::sim
