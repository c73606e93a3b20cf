/*
 * Reads whole files and checks in advance that a path can be written. It reports failures as Error
 * messages that name the action, what the file is for, the path and the system's reason. A small
 * owner class closes each opened descriptor when it goes out of scope, so the early throws leak
 * nothing.
 */
#include "vandro/frontend/file_bytes.h"

#include "vandro/frontend/error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vandro::frontend {

namespace {

// A descriptor closed on every way out.
class FileDescriptor {
  public:
    // Takes ownership of the descriptor; a negative value, as open returns on failure, is held but
    // never closed.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Builds, for example, "cannot read input script 'a.txt': No such file or directory" from verb,
// what, path and errno.
Error failure(const char* verb, const std::string& what, const std::string& path, int error) {
    return Error(std::string("cannot ") + verb + " " + what + " '" + path +
                 "': " + std::strerror(error));
}

} // namespace

std::string readFileBytes(const std::string& path, const std::string& what) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw failure("read", what, path, errno);
    struct stat info {};
    // Opening a directory read-only succeeds, so a directory is rejected here with EISDIR; if
    // fstat itself fails, the check is skipped and read reports any error.
    if (::fstat(fd.get(), &info) == 0 && S_ISDIR(info.st_mode))
        throw failure("read", what, path, EISDIR);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // Reads until end of file, retrying reads cut short by a signal (EINTR) and throwing on
        // any other error.
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, static_cast<size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            throw failure("read", what, path, errno);
    }
    return bytes;
}

// Probes that the path can be opened for writing before any output is produced.
void checkWritable(const std::string& path, const std::string& what) {
    struct stat info {};
    const bool existed = ::stat(path.c_str(), &info) == 0;
    if (existed && S_ISDIR(info.st_mode))
        throw failure("write", what, path, EISDIR);
    // O_CREAT without O_TRUNC leaves an existing file's contents untouched.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        throw failure("write", what, path, errno);
    // Only a file this probe created is removed; an existing one stays.
    if (!existed)
        ::unlink(path.c_str());
}

} // namespace vandro::frontend
