// File status: stat, lstat and fstat over the firmware's fsys_stat. The file
// system knows files and folders, their sizes and modification times; the
// rest of the record is filled as a POSIX system would for the one user.
#include "resolved_name.h"
#include "runtime/firmware.h"
#include "stdio_internal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFileMode = S_IFREG | 0666;
constexpr mode_t kFolderMode = S_IFDIR | 0777;
constexpr mode_t kDeviceMode = S_IFCHR | 0666;
constexpr mode_t kPipeMode = S_IFIFO | 0600;
constexpr blksize_t kBlockSize = 512;
constexpr uid_t kOwner = 1000; // the one user of <pwd.h>

bool isDrive(const char* path) {
    size_t length = strlen(path);
    return (length == 2 || length == 3) && path[1] == ':';
}

// A number for the path, the same for the same path, so that programs that
// compare st_dev and st_ino tell two files apart.
ino_t numberOf(const char* path) {
    uint32_t hash = 2166136261u;
    for (const char* c = path; *c != '\0'; ++c) {
        char lower = *c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c;
        hash = (hash ^ static_cast<uint8_t>(lower)) * 16777619u;
    }
    return static_cast<ino_t>(hash);
}

void fill(struct stat* buf, mode_t mode, off_t size, time_t mtime, ino_t number) {
    memset(buf, 0, sizeof *buf);
    buf->st_dev = 1;
    buf->st_ino = number;
    buf->st_mode = mode;
    buf->st_nlink = 1;
    buf->st_uid = kOwner;
    buf->st_gid = kOwner;
    buf->st_size = size;
    buf->st_atim.tv_sec = mtime;
    buf->st_mtim.tv_sec = mtime;
    buf->st_ctim.tv_sec = mtime;
    buf->st_blksize = kBlockSize;
    buf->st_blocks = (size + 511) / 512;
}

int fail(int error) {
    errno = error;
    return -1;
}

// The status of a firmware path; false when the firmware does not know it.
bool statusOf(const char* path, struct stat* buf) {
    fsys_stat_t record;
    memset(&record, 0, sizeof record);
    if (fsys_stat(path, &record) != 0)
        return false;
    bool folder = record.attributes == FSYS_ATTRIBUTE_FOLDER;
    fill(buf, folder ? kFolderMode : kFileMode, folder ? 0 : record.size, record.mtime,
         numberOf(path));
    return true;
}

// The size of an open file: its end, found by a seek there and back.
off_t sizeOf(void* handle) {
    int32_t at = fsys_ftell(handle);
    int32_t end = fsys_fseek(handle, 0, SEEK_END);
    fsys_fseek(handle, at, SEEK_SET);
    return end < 0 ? 0 : end;
}

} // namespace

extern "C" {

int stat(const char* path, struct stat* buf) {
    if (path == nullptr || buf == nullptr)
        return fail(EFAULT);
    if (path[0] == '\0')
        return fail(ENOENT);
    if (isDrive(path)) {
        fill(buf, kFolderMode, 0, 0, numberOf(path));
        return 0;
    }
    runtime::ResolvedName name(path);
    if (!name.resolved())
        return fail(ENOENT);
    return statusOf(name.get(), buf) ? 0 : fail(ENOENT);
}

// There are no links on the console's file system.
int lstat(const char* path, struct stat* buf) {
    return stat(path, buf);
}

int fstat(int fd, struct stat* buf) {
    int32_t flags = 0;
    FILE* stream = _fd_stream(fd, &flags);
    if (stream == nullptr)
        return fail(EBADF);
    if (buf == nullptr)
        return fail(EFAULT);
    if (runtime::isStandard(stream)) {
        fill(buf, kDeviceMode, 0, 0, static_cast<ino_t>(fd));
        return 0;
    }
    if (stream->type == _file_type_mem) {
        fill(buf, kFileMode, runtime::memoryOf(stream)->size, 0, 0);
        return 0;
    }
    if (stream->type == _file_type_pipe) {
        fill(buf, kPipeMode, 0, 0, static_cast<ino_t>(reinterpret_cast<uintptr_t>(stream->data)));
        return 0;
    }
    struct stat named;
    bool known = stream->path != nullptr && statusOf(stream->path, &named);
    fill(buf, kFileMode, sizeOf(stream->data), known ? named.st_mtime : 0,
         known ? named.st_ino : 0);
    return 0;
}

} // extern "C"
