// The C++ library's file under its file streams (std::__basic_file<char>,
// what std::filebuf reads, writes and seeks through), over the runtime's
// streams. Debian's libstdc++ for picolibc is built to go through C streams
// alone, and its own version of this class loses data on the console: its
// write hands fwrite the stream record in place of the bytes (a file written
// with std::ofstream holds the record's first bytes) and spins when fwrite
// writes nothing, and its seek answers fseek's 0 in place of the new
// position (tellg and tellp give 0, and the library's bookkeeping of where
// its buffer stands goes wrong). The module links this class in place of the
// library's: cmake/module.cmake takes the library's out of the module's copy
// of libstdc++ (runtime/libstdc++.replaced).
//
// The class is declared here as the library lays it out (a stream pointer and
// whether the class opened it), under the names the library's objects call;
// the runtime's code stays free of the C++ library's headers.
#include "stdio_internal.h"

#include <errno.h>
#include <stdio.h>
#include <sys/types.h>

// The stream type the C++ library was compiled against (picolibc's FILE);
// here it is always a runtime stream.
struct __file;

namespace std {

// The library's open modes and seek origins, with its values.
enum _Ios_Openmode {
    _S_app = 1 << 0,
    _S_ate = 1 << 1,
    _S_bin = 1 << 2,
    _S_in = 1 << 3,
    _S_out = 1 << 4,
    _S_trunc = 1 << 5,
    _S_noreplace = 1 << 6,
    _S_ios_openmode_end = 1 << 16,
};
enum _Ios_Seekdir { _S_beg = 0, _S_cur = 1, _S_end = 2, _S_ios_seekdir_end = 1 << 16 };

template <typename CharT> class __basic_file;

template <> class __basic_file<char> {
  public:
    explicit __basic_file(int* lock) noexcept;
    ~__basic_file();
    __basic_file* open(const char* name, _Ios_Openmode mode, int prot);
    __basic_file* sys_open(__file* file, _Ios_Openmode mode);
    __basic_file* sys_open(int fd, _Ios_Openmode mode) noexcept;
    __basic_file* close();
    bool is_open() const noexcept;
    int fd() noexcept;
    __file* file() noexcept;
    int xsputn(const char* s, int n);
    int xsputn_2(const char* s1, int n1, const char* s2, int n2);
    int xsgetn(char* s, int n);
    long long seekoff(long long off, _Ios_Seekdir way) noexcept;
    int sync();
    int showmanyc();

  private:
    __file* cfile_;
    bool created_;
};

} // namespace std

// A pipe's end gives what it holds without waiting for the whole buffer's
// worth, as a read of a descriptor does (runtime/pipe.cpp; weak: without
// pipe() there is no such stream).
extern "C" ssize_t _pipe_read(FILE* stream, void* buf, size_t count) __attribute__((weak));

namespace {

using std::__basic_file;

FILE* streamOf(__file* file) {
    return reinterpret_cast<FILE*>(file);
}

// The C mode text for a C++ open mode; null for a combination C++ refuses.
const char* modeText(std::_Ios_Openmode mode) {
    constexpr int in = std::_S_in, out = std::_S_out, trunc = std::_S_trunc;
    constexpr int app = std::_S_app, bin = std::_S_bin, noreplace = std::_S_noreplace;
    const bool binary = (mode & bin) != 0;
    switch (mode & (in | out | trunc | app | noreplace)) {
    case out:
    case out | trunc:
        return binary ? "wb" : "w";
    case out | noreplace:
    case out | trunc | noreplace:
        return binary ? "wbx" : "wx";
    case out | app:
    case app:
        return binary ? "ab" : "a";
    case in:
        return binary ? "rb" : "r";
    case in | out:
        return binary ? "r+b" : "r+";
    case in | out | trunc:
        return binary ? "w+b" : "w+";
    case in | out | trunc | noreplace:
        return binary ? "w+bx" : "w+x";
    case in | out | app:
    case in | app:
        return binary ? "a+b" : "a+";
    default:
        return nullptr;
    }
}

// Writes all n bytes unless the stream refuses some: the count written.
int writeAll(FILE* stream, const char* s, int n) {
    int left = n;
    while (left > 0) {
        size_t put = fwrite(s, 1, static_cast<size_t>(left), stream);
        if (put == 0)
            break;
        left -= static_cast<int>(put);
        s += put;
    }
    return n - left;
}

} // namespace

namespace std {

__basic_file<char>::__basic_file(int*) noexcept : cfile_(nullptr), created_(false) {}

__basic_file<char>::~__basic_file() {
    close();
}

__basic_file<char>* __basic_file<char>::open(const char* name, _Ios_Openmode mode, int) {
    const char* text = modeText(mode);
    if (text == nullptr || is_open())
        return nullptr;
    FILE* stream = fopen(name, text);
    if (stream == nullptr)
        return nullptr;
    cfile_ = reinterpret_cast<__file*>(stream);
    created_ = true;
    return this;
}

// A stream the program opened: it stays the program's to close.
__basic_file<char>* __basic_file<char>::sys_open(__file* file, _Ios_Openmode) {
    if (is_open() || file == nullptr || fflush(streamOf(file)) != 0)
        return nullptr;
    cfile_ = file;
    created_ = false;
    return this;
}

__basic_file<char>* __basic_file<char>::sys_open(int fd, _Ios_Openmode mode) noexcept {
    const char* text = modeText(mode);
    if (text == nullptr || is_open())
        return nullptr;
    FILE* stream = fdopen(fd, text);
    if (stream == nullptr)
        return nullptr;
    cfile_ = reinterpret_cast<__file*>(stream);
    created_ = true;
    return this;
}

__basic_file<char>* __basic_file<char>::close() {
    if (!is_open())
        return nullptr;
    int status = created_ ? fclose(streamOf(cfile_)) : 0;
    cfile_ = nullptr;
    return status == 0 ? this : nullptr;
}

bool __basic_file<char>::is_open() const noexcept {
    return cfile_ != nullptr;
}

int __basic_file<char>::fd() noexcept {
    return fileno(streamOf(cfile_));
}

__file* __basic_file<char>::file() noexcept {
    return cfile_;
}

int __basic_file<char>::xsputn(const char* s, int n) {
    return writeAll(streamOf(cfile_), s, n);
}

int __basic_file<char>::xsputn_2(const char* s1, int n1, const char* s2, int n2) {
    int written = n1 > 0 ? writeAll(streamOf(cfile_), s1, n1) : 0;
    if (written == n1)
        written += writeAll(streamOf(cfile_), s2, n2);
    return written;
}

// -1 on a failed read, as the library's reader expects; 0 at the end.
int __basic_file<char>::xsgetn(char* s, int n) {
    FILE* stream = streamOf(cfile_);
    if (!runtime::isStandard(stream) && stream->type == _file_type_pipe)
        return static_cast<int>(_pipe_read(stream, s, static_cast<size_t>(n)));
    size_t got = fread(s, 1, static_cast<size_t>(n), stream);
    if (got == 0 && n > 0 && ferror(stream) != 0)
        return -1;
    return static_cast<int>(got);
}

// The new position, or -1.
long long __basic_file<char>::seekoff(long long off, _Ios_Seekdir way) noexcept {
    if (off > 0x7FFFFFFFLL || off < -0x80000000LL) {
        errno = EOVERFLOW;
        return -1;
    }
    return _stream_seek(streamOf(cfile_), static_cast<long>(off), static_cast<int>(way));
}

int __basic_file<char>::sync() {
    return fflush(streamOf(cfile_));
}

// What a read may take without waiting: the rest of a file.
int __basic_file<char>::showmanyc() {
    FILE* stream = streamOf(cfile_);
    if (runtime::isStandard(stream))
        return 0;
    long here = ftell(stream);
    if (here < 0)
        return 0;
    long end = _stream_seek(stream, 0, SEEK_END);
    if (_stream_seek(stream, here, SEEK_SET) != here || end < here)
        return 0;
    return static_cast<int>(end - here);
}

} // namespace std
