// Operations on names: each name is resolved as fopen resolves it.
#include "runtime/file.h"
#include "runtime/firmware.h"
#include "runtime/heap.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

namespace {

constexpr uint32_t kModeDrive = 16;
constexpr uint32_t kModeFound = 1;

// A resolved name, or the name itself when it cannot be resolved; freed on scope exit.
class ResolvedName {
  public:
    explicit ResolvedName(const char* name) : name_(name), path_(_file_path(name)) {}
    ~ResolvedName() { _free(path_); }
    ResolvedName(const ResolvedName&) = delete;
    ResolvedName& operator=(const ResolvedName&) = delete;

    const char* get() const { return path_ != nullptr ? path_ : name_; }
    bool resolved() const { return path_ != nullptr; }

  private:
    const char* name_;
    char* path_;
};

bool isDrive(const char* path) {
    size_t length = strlen(path);
    return (length == 2 || length == 3) && path[1] == ':';
}

} // namespace

extern "C" {

int stat(const char* path, struct stat* buf) {
    if (path == nullptr || buf == nullptr)
        return -1;
    memset(buf, 0, sizeof *buf);
    if (isDrive(path)) {
        buf->st_mode = kModeDrive;
        return 0;
    }
    ResolvedName name(path);
    if (!name.resolved())
        return -1;
    fsys_stat_t record;
    memset(&record, 0, sizeof record);
    int r = fsys_stat(name.get(), &record);
    if (r == 0) {
        buf->st_mode = kModeFound;
        buf->st_size = record.st_size;
        buf->st_mtime = record.st_mtime;
    }
    return r;
}

int mkdir(const char* path, uint32_t mode) {
    (void)mode;
    if (path == nullptr)
        return -1;
    ResolvedName name(path);
    return fsys_mkdir(name.get());
}

int remove(const char* filename) {
    if (filename == nullptr)
        return -1;
    ResolvedName name(filename);
    return fsys_remove(name.get());
}

int rename(const char* oldpath, const char* newpath) {
    if (oldpath == nullptr || newpath == nullptr)
        return -1;
    ResolvedName from(oldpath);
    ResolvedName to(newpath);
    int r = fsys_rename(from.get(), to.get());
    if (r != 0)
        errno = 1;
    return r;
}

} // extern "C"
