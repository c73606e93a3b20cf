// Files, descriptors, locks and pipes as a program observes them, checked
// from inside a module on the console's CPU. Every case writes something and
// reads back exactly what it wrote, through the C streams, the descriptors
// and the C++ file streams in each open mode; the pipes run between SDL
// threads. Each case reports "files: GROUP CASE ok" (or FAIL with what it
// saw) on the debug console, and the module removes what it made.
// The POSIX names, as a desktop compiler shows them without asking.
#define _DEFAULT_SOURCE 1
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_thread.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/debug.h"

// A float.h of the program's own lies on its include path (-I), as games
// have one: no system header may have read it.
#ifdef GAME_FLOAT_H_READ
#define FLOAT_H_READ_BY_SYSTEM_HEADERS 1
#else
#define FLOAT_H_READ_BY_SYSTEM_HEADERS 0
#endif

namespace {

// A check pairs the name printed on the console with the function that runs it; run returns true
// on success and otherwise may leave an explanation in the string it is given.
struct Case {
    const char* name;
    // The string arrives empty for each run; runGroup prints it only when the case fails.
    bool (*run)(std::string& seen);
};

// Counts failed checks across every group, including the lock rows that main counts itself; main's
// exit status is 0 only while this stays zero.
int failures;

// Runs the cases in table order, so a case that reads kFile without rewriting it sees whatever the
// case before left there.
void runGroup(const char* group, const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        std::string seen;
        // Cleared before each case so the errno printed on failure is what that case left, or 0 if
        // nothing set it.
        errno = 0;
        bool ok = cases[i].run(seen);
        if (ok) {
            debug_printf("files: %s %s ok\n", group, cases[i].name);
        } else {
            ++failures;
            // errno is read after run returns, so it reports the last call the case made, not
            // necessarily the one that failed.
            debug_printf("files: %s %s FAIL %s (errno %d)\n", group, cases[i].name, seen.c_str(),
                         errno);
        }
    }
}

// The element count comes from sizeof, so the argument must be a real array and not a pointer; for
// example streams gives 15.
#define RUN_GROUP(group, cases) runGroup(group, cases, sizeof cases / sizeof cases[0])

// What a file holds, read with the C streams; "<missing>" when it cannot be opened.
std::string contents(const char* name) {
    // Binary mode, so bytes come back exactly as stored, with no newline translation.
    FILE* f = fopen(name, "rb");
    if (f == nullptr)
        return "<missing>";
    std::string text;
    char buffer[256];
    size_t n;
    // Reads in 256-byte chunks until fread returns 0; a read error ends the loop the same way as
    // the end of the file does.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

// Creates or empties the file, then writes text. It returns false if the open, the write or the
// close fails.
bool makeFile(const char* name, const std::string& text) {
    FILE* f = fopen(name, "wb");
    if (f == nullptr)
        return false;
    // With empty text fwrite is skipped and ok stays true, which leaves an empty file.
    bool ok = text.empty() || fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write, so the stream is always released; buffered bytes are
    // flushed here, so a failure at that point also shows in the result.
    return fclose(f) == 0 && ok;
}

// Text as it can be read on a line: other bytes as \xNN.
std::string shown(const std::string& text) {
    // For example "a\n" comes out as "a\x0A", so a mismatch that differs only in control bytes or
    // NULs can still be seen in one console line.
    std::string out;
    for (unsigned char c : text) {
        // Printable ASCII from space through '~' is kept as it is.
        if (c >= ' ' && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Five bytes hold the backslash, the x, two hex digits and the terminator.
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The file holds `expected`; otherwise `seen` says what it held.
bool holds(const char* name, const std::string& expected, std::string& seen) {
    // A file that cannot be opened reads as "<missing>", so it fails against any ordinary expected
    // text.
    std::string text = contents(name);
    if (text == expected)
        return true;
    seen = "file holds \"" + shown(text) + "\", expected \"" + shown(expected) + "\"";
    return false;
}

// Appends what to seen with a "; " separator, so several failures in one case pile up. It returns
// condition so that calls chain with &&, and a false one stops the checks after it.
bool expect(bool condition, const char* what, std::string& seen) {
    if (!condition)
        seen += std::string(seen.empty() ? "" : "; ") + what;
    return condition;
}

// A pattern long enough to cross the C++ library's buffer several times.
std::string pattern(size_t length) {
    // The byte at i is 'a' + (7i + i/26) mod 26. For example, i = 0 gives 'a', i = 1 gives 'h',
    // and i = 26 gives 183 mod 26 = 1, which is 'b'. The shift every 26 bytes keeps the text from
    // repeating with a short period, so a misplaced chunk shows up.
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return text;
}

// A relative name, so it lands in the working directory; each case rewrites it, and main removes
// it at the end.
const char kFile[] = "files_data.bin";

// ---- C++ file streams ----

bool ofstreamWritesItsBytes(std::string& seen) {
    std::ofstream out(kFile, std::ios::binary);
    out << "ABCDEFGH";
    // good() is sampled before close as well as after, so a failure that only shows when the
    // buffer is flushed is also caught.
    bool good = out.good();
    out.close();
    return expect(good && out.good(), "the stream did not stay good", seen) &&
           holds(kFile, "ABCDEFGH", seen);
}

bool formattedLine(std::string& seen) {
    {
        std::ofstream out(kFile);
        // std::endl writes '\n' and flushes. Default formatting prints 3.5 as "3.5" and -7L as
        // "-7", which gives the expected line.
        out << "line " << 42 << ' ' << 3.5 << ' ' << -7L << std::endl;
        if (!expect(out.good(), "not good after the line", seen))
            return false;
    }
    return holds(kFile, "line 42 3.5 -7\n", seen);
}

bool ifstreamTellsTheEnd(std::string& seen) {
    makeFile(kFile, "0123456789");
    std::ifstream in(kFile, std::ios::binary);
    // Seeking to the end gives the size, 10. seekg(3) followed by get() reads '3' and leaves the
    // position at 4.
    in.seekg(0, std::ios::end);
    std::streamoff end = in.tellg();
    in.seekg(3);
    char c = static_cast<char>(in.get());
    std::streamoff after = in.tellg();
    // seen is filled every time, but runGroup prints it only on failure.
    seen = "end " + std::to_string(end) + ", read '" + c + "', then at " + std::to_string(after);
    return end == 10 && c == '3' && after == 4;
}

bool ofstreamTellsWhatItWrote(std::string& seen) {
    std::ofstream out(kFile, std::ios::binary);
    out << "12345";
    // tellp gives 5 after "12345" and 8 after "678". seekp(2) followed by 'x' overwrites the third
    // byte rather than inserting one, which gives "12x45678".
    std::streamoff first = out.tellp();
    out.write("678", 3);
    std::streamoff second = out.tellp();
    out.seekp(2);
    out << 'x';
    out.close();
    seen = "tellp " + std::to_string(first) + " then " + std::to_string(second);
    return first == 5 && second == 8 && holds(kFile, "12x45678", seen);
}

bool inOutKeepsTheFile(std::string& seen) {
    makeFile(kFile, "0123456789");
    // in|out without trunc keeps the existing bytes, and it needs the file to exist already, which
    // makeFile ensures. The seekp and seekg calls sit between the switches from reading to writing
    // and back, as a file stream requires.
    std::fstream io(kFile, std::ios::in | std::ios::out | std::ios::binary);
    char first[4] = {};
    io.read(first, 3);
    io.seekp(5);
    io << "XY";
    io.seekg(0);
    std::string all;
    std::getline(io, all);
    // getline meets the end of the file without a newline, so eofbit is set; failbit is not,
    // because characters were extracted.
    bool good = io.eof() && !io.bad();
    io.close();
    seen = "read \"" + std::string(first) + "\", then \"" + all + "\"";
    return std::string(first) == "012" && all == "01234XY789" && good &&
           holds(kFile, "01234XY789", seen);
}

bool inOutTruncStartsEmpty(std::string& seen) {
    makeFile(kFile, "old contents");
    // Adding trunc to in|out empties the file first; seekg(0) sits between the write and the read,
    // which lets ">>" see "new".
    std::fstream io(kFile, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    io << "new";
    io.seekg(0);
    std::string word;
    io >> word;
    io.close();
    return expect(word == "new", "did not read back \"new\"", seen) && holds(kFile, "new", seen);
}

bool appendGoesToTheEnd(std::string& seen) {
    makeFile(kFile, "abc");
    // In app mode every write goes to the end, so seekp(0) has no effect on where "ghi" lands, and
    // it follows "def".
    std::ofstream out(kFile, std::ios::app | std::ios::binary);
    out << "def";
    out.seekp(0);
    out << "ghi";
    bool good = out.good();
    out.close();
    return expect(good, "not good", seen) && holds(kFile, "abcdefghi", seen);
}

bool ateStartsAtTheEnd(std::string& seen) {
    makeFile(kFile, "abc");
    // ate seeks to the end only once, at open, so tellp gives 3 and 'Z' lands at offset 3; unlike
    // app, later seeks would be honoured.
    std::fstream io(kFile, std::ios::in | std::ios::out | std::ios::ate | std::ios::binary);
    std::streamoff at = io.tellp();
    io << "Z";
    io.close();
    seen = "opened at " + std::to_string(at);
    return at == 3 && holds(kFile, "abcZ", seen);
}

bool outTruncates(std::string& seen) {
    makeFile(kFile, "abcdef");
    {
        // out|trunc behaves like a plain ofstream: "abcdef" is discarded and only "x" remains.
        std::ofstream out(kFile, std::ios::out | std::ios::trunc);
        out << "x";
    }
    return holds(kFile, "x", seen);
}

bool largeRoundTrip(std::string& seen) {
    // 20000 bytes are written in 777-byte slices: 25 full slices make 19425, and a last slice of
    // 575 completes the text.
    const std::string text = pattern(20000);
    {
        std::ofstream out(kFile, std::ios::binary);
        for (size_t at = 0; at < text.size(); at += 777)
            out.write(text.data() + at, static_cast<std::streamsize>(
                                            std::min<size_t>(777, text.size() - at)));
        // Checked before the destructor closes the stream; tellp has to count the bytes still
        // buffered.
        if (!expect(out.tellp() == std::streamoff(text.size()), "tellp is not the size", seen))
            return false;
    }
    std::ifstream in(kFile, std::ios::binary);
    // istreambuf_iterator takes raw characters without skipping whitespace; the extra parentheses
    // keep the declaration from being parsed as a function.
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    seen = "read back " + std::to_string(back.size()) + " bytes";
    return back == text;
}

bool readsAndWritesInTurn(std::string& seen) {
    const std::string text = pattern(100);
    // Writes 100 bytes, reads 10 from offset 50, then seeks to the end and appends 3, for 103
    // bytes in all. Each seek marks a change of direction.
    std::fstream io(kFile, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    io.write(text.data(), 100);
    io.seekg(50);
    // 11 bytes so that the 10 read stay NUL-terminated for compare.
    char middle[11] = {};
    io.read(middle, 10);
    io.seekp(0, std::ios::end);
    io << "END";
    io.close();
    // Compares text[50, 60) with middle, read as a C string.
    return expect(text.compare(50, 10, middle) == 0, "the middle read wrong", seen) &&
           holds(kFile, text + "END", seen);
}

bool textLines(std::string& seen) {
    {
        std::ofstream out(kFile);
        // The empty third line and the last line, which has no newline, must both come back from
        // getline, which gives 4 lines.
        out << "first\nsecond line\n\nlast";
    }
    std::ifstream in(kFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    seen = std::to_string(lines.size()) + " lines";
    return lines == std::vector<std::string>{"first", "second line", "", "last"};
}

bool availableIsTheRest(std::string& seen) {
    makeFile(kFile, "0123456789");
    std::ifstream in(kFile, std::ios::binary);
    // With nothing buffered yet, in_avail falls back to the buffer's showmanyc; the case expects
    // the whole file, 10 bytes, and after seekg(4) and pubsync it expects the remaining 6.
    std::streamsize whole = in.rdbuf()->in_avail();
    in.seekg(4);
    in.rdbuf()->pubsync();
    std::streamsize rest = in.rdbuf()->in_avail();
    seen = "in_avail " + std::to_string(whole) + " then " + std::to_string(rest);
    return whole == 10 && rest == 6;
}

bool missingFileFails(std::string& seen) {
    std::ifstream in("files_missing.txt");
    // A failed open leaves is_open() false and sets failbit.
    return expect(!in.is_open() && in.fail(), "a missing file opened", seen);
}

bool numbersReadBack(std::string& seen) {
    {
        std::ofstream out(kFile);
        // 1e10 prints as "1e+10" at the default precision and reads back exactly; -3.25 is exact
        // in binary, so == can be used.
        out << 12 << ' ' << -3.25 << ' ' << 1e10 << ' ' << "word" << '\n';
    }
    std::ifstream in(kFile);
    int i = 0;
    double d = 0, e = 0;
    std::string w;
    in >> i >> d >> e >> w;
    seen = "read " + std::to_string(i) + " " + std::to_string(d) + " " + w;
    return i == 12 && d == -3.25 && e == 1e10 && w == "word";
}

// Every case in this table rewrites kFile, or reads another name, before checking it, so none of
// them depends on what the case before it left.
const Case streams[] = {
    {"ofstream-bytes", ofstreamWritesItsBytes},
    {"formatted-line", formattedLine},
    {"ifstream-tellg", ifstreamTellsTheEnd},
    {"ofstream-tellp", ofstreamTellsWhatItWrote},
    {"in-out-keeps", inOutKeepsTheFile},
    {"in-out-trunc", inOutTruncStartsEmpty},
    {"app", appendGoesToTheEnd},
    {"ate", ateStartsAtTheEnd},
    {"out-trunc", outTruncates},
    {"large", largeRoundTrip},
    {"read-write-turns", readsAndWritesInTurn},
    {"text-lines", textLines},
    {"in-avail", availableIsTheRest},
    {"missing", missingFileFails},
    {"numbers", numbersReadBack},
};

// ---- C streams and descriptors ----

bool cStreamsRoundTrip(std::string& seen) {
    // "w+b" creates or empties the file for both reading and writing. "hello, " (7 bytes) plus
    // "world 7" (7 bytes) makes ftell give 14; the fseek is the positioning step that has to come
    // between output and input.
    FILE* f = fopen(kFile, "w+b");
    if (!expect(f != nullptr, "no stream", seen))
        return false;
    fputs("hello, ", f);
    fprintf(f, "%s %d", "world", 7);
    long end = ftell(f);
    fseek(f, 7, SEEK_SET);
    char word[6] = {};
    size_t got = fread(word, 1, 5, f);
    // fgetc reads the space after "world", and ungetc pushes it back, so the next fgetc returns
    // the same space.
    int c = fgetc(f);
    ungetc(c, f);
    int again = fgetc(f);
    fclose(f);
    seen = "end " + std::to_string(end) + ", word \"" + word + "\"";
    return end == 14 && got == 5 && std::string(word) == "world" && c == ' ' && again == ' ' &&
           holds(kFile, "hello, world 7", seen);
}

bool cAppendUpdate(std::string& seen) {
    makeFile(kFile, "abc");
    // In "a+" mode writes always go to the end, while rewind moves only the read position to 0.
    // fgets is allowed 7 characters, but it stops at the end of the file with "abcdef".
    FILE* f = fopen(kFile, "a+");
    fputs("def", f);
    rewind(f);
    char text[8] = {};
    fgets(text, sizeof text, f);
    fclose(f);
    return expect(std::string(text) == "abcdef", "read back wrong", seen) &&
           holds(kFile, "abcdef", seen);
}

bool descriptorsRoundTrip(std::string& seen) {
    // Each lseek returns the new offset: 4 after the first, then the read gives "45", and SEEK_END
    // with offset 0 gives the size, 10.
    int fd = open(kFile, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (!expect(fd >= 0, "open failed", seen))
        return false;
    ssize_t put = write(fd, "0123456789", 10);
    off_t middle = lseek(fd, 4, SEEK_SET);
    char two[3] = {};
    ssize_t got = read(fd, two, 2);
    off_t end = lseek(fd, 0, SEEK_END);
    close(fd);
    seen = "put " + std::to_string(put) + " got " + two;
    return put == 10 && middle == 4 && got == 2 && std::string(two) == "45" && end == 10 &&
           holds(kFile, "0123456789", seen);
}

bool descriptorAppend(std::string& seen) {
    makeFile(kFile, "abc");
    // With O_APPEND each write first moves to the end, so the lseek to 0 has no effect on where
    // "de" lands, and F_GETFL has to keep reporting the flag.
    int fd = open(kFile, O_WRONLY | O_APPEND);
    lseek(fd, 0, SEEK_SET);
    write(fd, "de", 2);
    bool append = (fcntl(fd, F_GETFL) & O_APPEND) != 0;
    close(fd);
    return expect(append, "F_GETFL lost O_APPEND", seen) && holds(kFile, "abcde", seen);
}

bool exclusiveCreate(std::string& seen) {
    makeFile(kFile, "x");
    // O_CREAT|O_EXCL fails with EEXIST because the name exists. errno is saved at once, before
    // close could change it, and the file keeps its "x".
    int fd = open(kFile, O_WRONLY | O_CREAT | O_EXCL, 0644);
    int error = errno;
    if (fd >= 0)
        close(fd);
    return expect(fd == -1 && error == EEXIST, "O_EXCL opened a file that exists", seen) &&
           holds(kFile, "x", seen);
}

bool fdopenWritesThrough(std::string& seen) {
    int fd = open(kFile, O_RDWR | O_CREAT | O_TRUNC, 0644);
    // fdopen hands the descriptor to the stream; "r+" matches the O_RDWR open.
    FILE* f = fdopen(fd, "r+");
    if (!expect(f != nullptr, "no stream", seen))
        return false;
    fprintf(f, "n=%d", 5);
    fclose(f);
    // fclose closed the descriptor with its stream.
    bool gone = write(fd, "x", 1) == -1 && errno == EBADF;
    close(fd);
    return expect(gone, "the descriptor outlived its stream", seen) && holds(kFile, "n=5", seen);
}

bool dupSharesThePosition(std::string& seen) {
    int fd = open(kFile, O_RDWR | O_CREAT | O_TRUNC, 0644);
    // dup returns a second number for the same open file, so both share one offset: "ab" lands at
    // 0 and "cd" at 2, leaving the offset at 4; "e" then follows at 4 through the copy.
    int copy = dup(fd);
    write(fd, "ab", 2);
    write(copy, "cd", 2);
    off_t at = lseek(fd, 0, SEEK_CUR);
    close(fd);
    // The copy still works once the first is closed.
    bool writes = write(copy, "e", 1) == 1;
    close(copy);
    seen = "at " + std::to_string(at) + " copy " + std::to_string(copy);
    return copy > fd && at == 4 && writes && holds(kFile, "abcde", seen);
}

bool dup2ReplacesAndRedirects(std::string& seen) {
    int fd = open(kFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // dup2 first closes other's read-only file, then makes other a copy of fd, so its access mode
    // becomes O_WRONLY and "1" goes to the shared offset 0.
    int other = open(kFile, O_RDONLY);
    int saved = dup(STDOUT_FILENO);
    bool replaced = dup2(fd, other) == other && (fcntl(other, F_GETFL) & O_ACCMODE) == O_WRONLY;
    write(other, "1", 1);
    // stdout follows its descriptor, as a POSIX system's does.
    bool redirected = dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
    printf("2");
    fputs("3", stdout);
    fflush(stdout);
    // The saved copy restores the original standard output, and it is closed once it has been
    // copied back.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(other);
    close(fd);
    // When the old and new numbers are the same and valid, dup2 just returns that number; a
    // negative old descriptor gives EBADF.
    bool same = dup2(0, 0) == 0;
    bool bad = dup2(-1, 5) == -1 && errno == EBADF;
    return expect(replaced && redirected && same && bad, "dup2's answers", seen) &&
           holds(kFile, "123", seen);
}

// After close(0), open gives 0, and stdin reads the file from then on.
bool openTakesTheLowestFree(std::string& seen) {
    makeFile(kFile, "from the file");
    // stdin's descriptor is kept in saved, so once 0 is closed it is the lowest free number and
    // open has to return it; the stdin FILE then reads the file.
    int saved = dup(STDIN_FILENO);
    close(STDIN_FILENO);
    int fd = open(kFile, O_RDONLY);
    char word[5] = {};
    bool read4 = fread(word, 1, 4, stdin) == 4;
    int next = getchar();
    // dup2 closes the file open at 0 while restoring it, so fd needs no close of its own.
    dup2(saved, STDIN_FILENO);
    close(saved);
    bool back = fgetc(stdin) == EOF; // the console's stdin yields nothing
    seen = "open gave " + std::to_string(fd) + ", stdin read \"" + word + "\"";
    return fd == 0 && read4 && std::string(word) == "from" && next == ' ' && back;
}

bool dupfdTakesTheLowestFrom(std::string& seen) {
    int fd = open(kFile, O_RDONLY | O_CREAT, 0644);
    // F_DUPFD returns the lowest free number at or above 20, so the case needs 20 to be free.
    // F_DUPFD_CLOEXEC sets FD_CLOEXEC on its copy, while plain F_DUPFD leaves it clear, which is
    // why F_GETFD gives 0 there.
    int high = fcntl(fd, F_DUPFD, 20);
    int cloexec = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    bool flags = fcntl(cloexec, F_GETFD) == FD_CLOEXEC && fcntl(high, F_GETFD) == 0;
    close(high);
    close(cloexec);
    close(fd);
    seen = "F_DUPFD 20 gave " + std::to_string(high);
    return high == 20 && cloexec > fd && flags;
}

bool truncateShortensAndGrows(std::string& seen) {
    // ftruncate does not move the offset, which stays at 10 after the write. Growing the file to 6
    // fills the new bytes with zeros, so the expected text needs an explicit length of 6 to hold
    // its NULs.
    int fd = open(kFile, O_RDWR | O_CREAT | O_TRUNC, 0644);
    write(fd, "0123456789", 10);
    bool shorter = ftruncate(fd, 4) == 0;
    off_t at = lseek(fd, 0, SEEK_CUR);
    struct stat info;
    fstat(fd, &info);
    off_t shortSize = info.st_size;
    bool longer = ftruncate(fd, 6) == 0;
    fstat(fd, &info);
    close(fd);
    int readOnly = open(kFile, O_RDONLY);
    // A descriptor opened read-only cannot be truncated; either EINVAL or EBADF is accepted.
    bool refused = ftruncate(readOnly, 0) == -1 && (errno == EINVAL || errno == EBADF);
    close(readOnly);
    seen = "sizes " + std::to_string(shortSize) + ", " + std::to_string(info.st_size);
    return shorter && longer && at == 10 && shortSize == 4 && info.st_size == 6 && refused &&
           holds(kFile, std::string("0123\0\0", 6), seen);
}

// realpath with a caller's buffer returns that same pointer; with nullptr it allocates the result,
// and only folder is non-null here and needs free. errno is saved right after each call because
// the next call may change it.
bool realpathResolves(std::string& seen) {
    makeFile(kFile, "x");
    mkdir("files_subdir", 0755);
    char cwd[PATH_MAX];
    getcwd(cwd, sizeof cwd);
    char resolved[PATH_MAX];
    char* path = realpath("./files_subdir/../files_data.bin", resolved);
    // A folder that is not there cannot be passed through, even to come back.
    char* through = realpath("files_dir_none/../files_data.bin", nullptr);
    int throughError = errno;
    char* missing = realpath("files_none.txt", nullptr);
    int missingError = errno;
    char* folder = realpath(".", nullptr);
    rmdir("files_subdir");
    // The expected path joins cwd and the name with a backslash, so the case passes only where
    // realpath produces that separator.
    std::string expected = std::string(cwd) + "\\" + kFile;
    seen = std::string("resolved ") + (path != nullptr ? path : "null") + " folder " +
           (folder != nullptr ? folder : "null");
    bool ok = path == resolved && expected == resolved && through == nullptr &&
              throughError == ENOENT && missing == nullptr && missingError == ENOENT &&
              folder != nullptr && std::string(folder) == cwd;
    free(folder);
    return ok;
}

bool readlinkFindsNoLink(std::string& seen) {
    makeFile(kFile, "x");
    char buffer[64];
    // readlink on a regular file gives EINVAL, and on a missing name gives ENOENT.
    bool notALink = readlink(kFile, buffer, sizeof buffer) == -1 && errno == EINVAL;
    bool missing = readlink("files_none.txt", buffer, sizeof buffer) == -1 && errno == ENOENT;
    return expect(notALink && missing, "readlink's answers", seen);
}

bool sysconfAnswers(std::string& seen) {
    // Cleared first because sysconf can also return -1 without setting errno; only an unknown name
    // such as -1 must give EINVAL.
    errno = 0;
    long unknown = sysconf(-1);
    int error = errno;
    seen = "page " + std::to_string(sysconf(_SC_PAGESIZE)) + ", tick " +
           std::to_string(sysconf(_SC_CLK_TCK));
    // The case expects 4096-byte pages, 100 ticks per second and a single online processor.
    return sysconf(_SC_PAGESIZE) == 4096 && sysconf(_SC_CLK_TCK) == 100 &&
           sysconf(_SC_OPEN_MAX) >= 20 && sysconf(_SC_NPROCESSORS_ONLN) == 1 && unknown == -1 &&
           error == EINVAL;
}

bool temporaryNames(std::string& seen) {
    char file[] = "files_tmpXXXXXX";
    // mkstemp replaces the trailing XXXXXX and keeps the prefix, so the name keeps "files_tmp" and
    // no X remains; "files_XXX" has only three X's and is refused with EINVAL.
    int fd = mkstemp(file);
    bool made = fd >= 0 && write(fd, "t", 1) == 1 && strncmp(file, "files_tmp", 9) == 0 &&
                strchr(file, 'X') == nullptr;
    close(fd);
    bool fileThere = contents(file) == "t";
    unlink(file);
    char folder[] = "files_dirXXXXXX";
    bool dirMade = mkdtemp(folder) == folder;
    struct stat info;
    bool isFolder = stat(folder, &info) == 0 && S_ISDIR(info.st_mode);
    rmdir(folder);
    char name[] = "files_nameXXXXXX";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    bool named = mktemp(name) == name && name[0] == 'f' && access(name, F_OK) == -1;
#pragma GCC diagnostic pop
    char bad[] = "files_XXX";
    bool refused = mkstemp(bad) == -1 && errno == EINVAL;
    seen = std::string("names ") + file + " " + folder + " " + name;
    return made && fileThere && dirMade && isFolder && named && refused;
}

bool selectAndPollOnFiles(std::string& seen) {
    int fd = open(kFile, O_RDWR | O_CREAT, 0644);
    fd_set reads, writes;
    FD_ZERO(&reads);
    FD_ZERO(&writes);
    FD_SET(fd, &reads);
    FD_SET(fd, &writes);
    struct timeval none = {0, 0};
    // select returns the number of set bits across all the sets, so one descriptor that is both
    // readable and writable counts 2; poll counts descriptors with nonzero revents, so it gives 1.
    // A zero timeval returns at once.
    int ready = select(fd + 1, &reads, &writes, nullptr, &none);
    struct pollfd one = {fd, POLLIN | POLLOUT, 0};
    int polled = poll(&one, 1, 0);
    close(fd);
    struct pollfd closed = {fd, POLLIN, 0};
    // After close, poll reports the stale number as POLLNVAL and counts it, while select fails
    // outright with EBADF.
    int invalid = poll(&closed, 1, 0);
    FD_ZERO(&reads);
    FD_SET(fd, &reads);
    bool bad = select(fd + 1, &reads, nullptr, nullptr, &none) == -1 && errno == EBADF;
    seen = "select " + std::to_string(ready) + ", poll " + std::to_string(polled);
    return ready == 2 && polled == 1 && one.revents == (POLLIN | POLLOUT) && invalid == 1 &&
           closed.revents == POLLNVAL && bad;
}

bool selectWithoutDescriptorsSleeps(std::string& seen) {
    Uint32 start = SDL_GetTicks();
    struct timeval wait = {0, 50000};
    // With nfds 0 and no sets, select only waits out its timeout: 50000 µs is 50 ms, and 50 to 69
    // ms by SDL_GetTicks is accepted.
    int ready = select(0, nullptr, nullptr, nullptr, &wait);
    Uint32 slept = SDL_GetTicks() - start;
    seen = "slept " + std::to_string(slept) + " ms";
    return ready == 0 && slept >= 50 && slept < 70;
}

// dupfd and select-poll-files open kFile with O_CREAT but without truncation, so they work on
// whatever the earlier cases left.
const Case descriptors[] = {
    {"c-streams", cStreamsRoundTrip},
    {"c-append-update", cAppendUpdate},
    {"round-trip", descriptorsRoundTrip},
    {"append", descriptorAppend},
    {"exclusive", exclusiveCreate},
    {"fdopen", fdopenWritesThrough},
    {"dup", dupSharesThePosition},
    {"dup2", dup2ReplacesAndRedirects},
    {"lowest-free", openTakesTheLowestFree},
    {"dupfd", dupfdTakesTheLowestFrom},
    {"ftruncate", truncateShortensAndGrows},
    {"realpath", realpathResolves},
    {"readlink", readlinkFindsNoLink},
    {"sysconf", sysconfAnswers},
    {"temporary-names", temporaryNames},
    {"select-poll-files", selectAndPollOnFiles},
    {"select-sleeps", selectWithoutDescriptorsSleeps},
};

// ---- locks ----

struct LockCase {
    // Printed as the row's name on the console.
    const char* name;
    // Flags passed to open; the file is already there, made by makeFile.
    int access; // of the descriptor
    // F_SETLK, F_SETLKW or F_GETLK.
    int cmd;
    // Copied into l_type, l_whence, l_start and l_len, in that order.
    short type;
    short whence;
    off_t start;
    off_t len;
    // The return value fcntl must give: 0, or -1.
    int result;
    // Checked only when result is -1.
    int error;      // errno on failure
    // l_type must read this afterwards. F_GETLK rewrites it to F_UNLCK when no lock would block
    // the request; after a failure the field must be unchanged.
    short reported; // l_type afterwards
};

// On the 10-byte file, SEEK_END with -2 and length 2 covers bytes 8 and 9. Start -1 from SEEK_SET
// begins before the file. Start 5 with length -6 would cover bytes -1 through 4, so it too begins
// before byte 0 and gives EINVAL. Length 0 runs to the end of the file.
const LockCase lockCases[] = {
    {"write-lock", O_RDWR, F_SETLK, F_WRLCK, SEEK_SET, 0, 0, 0, 0, F_WRLCK},
    {"read-lock", O_RDONLY, F_SETLKW, F_RDLCK, SEEK_SET, 0, 10, 0, 0, F_RDLCK},
    {"unlock", O_RDWR, F_SETLK, F_UNLCK, SEEK_SET, 0, 0, 0, 0, F_UNLCK},
    {"own-lock-free", O_RDWR, F_GETLK, F_WRLCK, SEEK_SET, 0, 0, 0, 0, F_UNLCK},
    {"write-needs-writing", O_RDONLY, F_SETLK, F_WRLCK, SEEK_SET, 0, 0, -1, EBADF, F_WRLCK},
    {"read-needs-reading", O_WRONLY, F_SETLK, F_RDLCK, SEEK_SET, 0, 0, -1, EBADF, F_RDLCK},
    {"bad-type", O_RDWR, F_SETLK, 99, SEEK_SET, 0, 0, -1, EINVAL, 99},
    {"bad-whence", O_RDWR, F_SETLK, F_WRLCK, 7, 0, 0, -1, EINVAL, F_WRLCK},
    {"before-the-file", O_RDWR, F_SETLK, F_WRLCK, SEEK_SET, -1, 4, -1, EINVAL, F_WRLCK},
    {"back-from-the-end", O_RDWR, F_SETLK, F_WRLCK, SEEK_END, -2, 2, 0, 0, F_WRLCK},
    {"length-backwards", O_RDWR, F_SETLK, F_WRLCK, SEEK_SET, 5, -6, -1, EINVAL, F_WRLCK},
};

// Each row rebuilds the 10-byte file and opens its own descriptor, and closing that descriptor
// drops any lock it took, so the rows do not affect each other.
bool runLockCase(const LockCase& c, std::string& seen) {
    makeFile(kFile, "0123456789");
    int fd = open(kFile, c.access);
    struct flock lock = {};
    lock.l_type = c.type;
    lock.l_whence = c.whence;
    lock.l_start = c.start;
    lock.l_len = c.len;
    // Cleared so that error reads 0 when the call succeeds.
    errno = 0;
    int result = fcntl(fd, c.cmd, &lock);
    int error = errno;
    close(fd);
    seen = "gave " + std::to_string(result) + " errno " + std::to_string(error) + " type " +
           std::to_string(lock.l_type);
    // errno matters only when a failure is expected; the reported l_type is compared in every
    // case.
    return result == c.result && (c.result == 0 || error == c.error) && lock.l_type == c.reported;
}

bool flockAndLockf(std::string& seen) {
    makeFile(kFile, "x");
    int fd = open(kFile, O_RDWR);
    int readOnly = open(kFile, O_RDONLY);
    // The case expects each of these to be granted, including an exclusive lock through readOnly
    // while fd still holds its shared one, and flock to accept a read-only descriptor.
    bool granted = flock(fd, LOCK_EX) == 0 && flock(fd, LOCK_SH | LOCK_NB) == 0 &&
                   flock(readOnly, LOCK_EX | LOCK_NB) == 0 && flock(fd, LOCK_UN) == 0;
    // An operation of 0 names none of LOCK_SH, LOCK_EX or LOCK_UN, which gives EINVAL.
    bool badOperation = flock(fd, 0) == -1 && errno == EINVAL;
    // F_TLOCK with length 1 covers one byte from the current offset; F_TEST returning 0 means no
    // other holder blocks the region.
    bool lockf1 = lockf(fd, F_LOCK, 0) == 0 && lockf(fd, F_TLOCK, 1) == 0 &&
                  lockf(fd, F_TEST, 0) == 0 && lockf(fd, F_ULOCK, 0) == 0;
    // lockf needs a descriptor open for writing, so readOnly gives EBADF; 42 is not a command,
    // which gives EINVAL.
    bool lockfNeedsWriting = lockf(readOnly, F_LOCK, 0) == -1 && errno == EBADF;
    bool badCommand = lockf(fd, 42, 0) == -1 && errno == EINVAL;
    close(readOnly);
    close(fd);
    // Both numbers are closed by now; && checks errno right after each call, before the next call
    // can change it.
    bool badFd = flock(fd, LOCK_EX) == -1 && errno == EBADF && lockf(fd, F_LOCK, 0) == -1 &&
                 errno == EBADF;
    // seen names each part that failed, so a single FAIL line shows all of them.
    seen = std::string(granted ? "" : "flock refused; ") + (badOperation ? "" : "bad op; ") +
           (lockf1 ? "" : "lockf refused; ") + (lockfNeedsWriting ? "" : "lockf read-only; ") +
           (badCommand ? "" : "bad cmd; ") + (badFd ? "" : "bad fd");
    return granted && badOperation && lockf1 && lockfNeedsWriting && badCommand && badFd;
}

bool fcntlSetsErrno(std::string& seen) {
    int fd = open(kFile, O_RDWR | O_CREAT, 0644);
    errno = 0;
    // An unknown command gives EINVAL, while a closed or negative descriptor gives EBADF, checked
    // in that order.
    bool unknown = fcntl(fd, 999) == -1 && errno == EINVAL;
    close(fd);
    errno = 0;
    bool closed = fcntl(fd, F_GETFL) == -1 && errno == EBADF;
    errno = 0;
    bool negative = fcntl(-1, F_GETFD) == -1 && errno == EBADF;
    // The access mode stays; the status flags change.
    fd = open(kFile, O_RDONLY);
    // F_SETFL ignores access-mode bits, so the O_WRONLY passed in is dropped and only O_NONBLOCK
    // joins the existing read-only mode.
    bool setfl = fcntl(fd, F_SETFL, O_WRONLY | O_NONBLOCK) == 0 &&
                 fcntl(fd, F_GETFL) == (O_RDONLY | O_NONBLOCK);
    close(fd);
    return expect(unknown && closed && negative && setfl, "fcntl's answers", seen);
}

// ---- pipes between threads ----

struct Transfer {
    // The pipe end the thread uses.
    int fd;
    std::string text; // what the thread writes, or what it read
    // Milliseconds passed to SDL_Delay before the first read or write.
    int delayMs;      // before it begins
    // When true the writer closes its end after writing, which lets the reader see the end of the
    // file.
    bool closeAfter;
    // Set as the thread's last step; the main thread reads it to tell whether the thread has
    // finished.
    volatile bool done;
};

// Loops because write may take fewer bytes than asked, and stops on an error or a zero. The byte
// count comes back through SDL_WaitThread.
int writerThread(void* data) {
    auto* t = static_cast<Transfer*>(data);
    SDL_Delay(static_cast<Uint32>(t->delayMs));
    size_t at = 0;
    while (at < t->text.size()) {
        ssize_t n = write(t->fd, t->text.data() + at, t->text.size() - at);
        if (n <= 0)
            break;
        at += static_cast<size_t>(n);
    }
    if (t->closeAfter)
        close(t->fd);
    t->done = true;
    return static_cast<int>(at);
}

// Reads until read returns 0, once every write end is closed, or fails; each chunk of up to 300
// bytes is appended to text.
int readerThread(void* data) {
    auto* t = static_cast<Transfer*>(data);
    SDL_Delay(static_cast<Uint32>(t->delayMs));
    char buffer[300];
    ssize_t n;
    while ((n = read(t->fd, buffer, sizeof buffer)) > 0)
        t->text.append(buffer, static_cast<size_t>(n));
    t->done = true;
    return 0;
}

bool pipeRoundTrip(std::string& seen) {
    int p[2];
    if (!expect(pipe(p) == 0, "pipe failed", seen))
        return false;
    // A pipe read returns what is there, so asking for 8 bytes gives the 5 written; once the write
    // end is closed, read gives 0.
    bool ok = write(p[1], "hello", 5) == 5;
    char got[8] = {};
    ok = ok && read(p[0], got, sizeof got) == 5 && std::string(got) == "hello";
    close(p[1]);
    ok = ok && read(p[0], got, sizeof got) == 0; // the end of file
    close(p[0]);
    struct stat info;
    // Once p[0] is closed, fstat on that number must fail.
    return expect(ok && fstat(p[0], &info) == -1, "round trip", seen);
}

bool readerWaitsForTheWriter(std::string& seen) {
    int p[2];
    pipe(p);
    // The writer waits 60 ms before writing, so the read on this thread blocks for at least that
    // long. The writer closes p[1], so after the join the read gives 0.
    Transfer writer{p[1], "late words", 60, true, false};
    Uint32 start = SDL_GetTicks();
    SDL_Thread* thread = SDL_CreateThread(writerThread, &writer);
    char got[32] = {};
    ssize_t n = read(p[0], got, sizeof got);
    Uint32 waited = SDL_GetTicks() - start;
    bool wroteFirst = writer.done || n > 0;
    SDL_WaitThread(thread, nullptr);
    ssize_t end = read(p[0], got, sizeof got);
    close(p[0]);
    seen = "read " + std::to_string(n) + " after " + std::to_string(waited) + " ms";
    return n == 10 && std::string(got, 10) == "late words" && waited >= 60 && wroteFirst &&
           end == 0;
}

bool writerWaitsWhenFull(std::string& seen) {
    int p[2];
    pipe(p);
    // 20000 bytes exceed what the pipe holds, so the writer is still blocked after 30 ms.
    // readerThread then drains it on this thread until the writer closes its end.
    Transfer writer{p[1], pattern(20000), 0, true, false};
    SDL_Thread* thread = SDL_CreateThread(writerThread, &writer);
    SDL_Delay(30);
    bool blocked = !writer.done; // the pipe holds far less than it writes
    Transfer reader{p[0], "", 0, false, false};
    readerThread(&reader);
    int written = 0;
    SDL_WaitThread(thread, &written);
    close(p[0]);
    seen = "wrote " + std::to_string(written) + ", read " + std::to_string(reader.text.size());
    return blocked && written == 20000 && reader.text == writer.text;
}

int pipeSignals;
// Only counts SIGPIPE.
void countPipeSignal(int sig) {
    if (sig == SIGPIPE)
        ++pipeSignals;
}

bool writeWithoutReader(std::string& seen) {
    int p[2];
    pipe(p);
    close(p[0]);
    pipeSignals = 0;
    // With this handler installed, the signal arrives once and the write still fails with EPIPE.
    // Under SIG_IGN the second write fails the same way without a signal, and SIG_DFL is put back
    // afterwards.
    signal(SIGPIPE, countPipeSignal);
    errno = 0;
    ssize_t n = write(p[1], "x", 1);
    int error = errno;
    signal(SIGPIPE, SIG_IGN);
    ssize_t again = write(p[1], "x", 1);
    int againError = errno;
    signal(SIGPIPE, SIG_DFL);
    struct pollfd end = {p[1], POLLOUT, 0};
    // With no reader left, poll on the write end reports POLLERR.
    poll(&end, 1, 0);
    close(p[1]);
    seen = "write " + std::to_string(n) + " errno " + std::to_string(error) + ", signals " +
           std::to_string(pipeSignals) + ", revents " + std::to_string(end.revents);
    return n == -1 && error == EPIPE && pipeSignals == 1 && again == -1 && againError == EPIPE &&
           (end.revents & POLLERR) != 0;
}

bool nonBlockingEnds(std::string& seen) {
    int p[2];
    pipe(p);
    // O_NONBLOCK turns the read on the empty pipe into EAGAIN instead of a wait; the loop then
    // fills the pipe in 1000-byte writes until EAGAIN, and total counts only what was accepted.
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    fcntl(p[1], F_SETFL, O_NONBLOCK);
    char c;
    bool emptyRead = read(p[0], &c, 1) == -1 && errno == EAGAIN;
    std::string block(1000, 'b');
    size_t total = 0;
    ssize_t n;
    while ((n = write(p[1], block.data(), block.size())) > 0)
        total += static_cast<size_t>(n);
    bool fullWrite = n == -1 && errno == EAGAIN;
    close(p[0]);
    close(p[1]);
    seen = "held " + std::to_string(total) + " bytes";
    return emptyRead && fullWrite && total >= PIPE_BUF && total < 20000;
}

bool selectWaitsForAPipe(std::string& seen) {
    int p[2];
    pipe(p);
    fd_set reads;
    FD_ZERO(&reads);
    FD_SET(p[0], &reads);
    struct timeval shortWait = {0, 30000};
    Uint32 start = SDL_GetTicks();
    // The fd_set is both input and output: the timeout clears p[0]'s bit, so it has to be set
    // again before the next select.
    int none = select(p[0] + 1, &reads, nullptr, nullptr, &shortWait);
    Uint32 timedOut = SDL_GetTicks() - start;
    bool cleared = !FD_ISSET(p[0], &reads);
    Transfer writer{p[1], "!", 50, false, false};
    // The writer waits 50 ms and leaves p[1] open. Because the timer starts after the thread does,
    // a wake from 40 ms on is accepted.
    SDL_Thread* thread = SDL_CreateThread(writerThread, &writer);
    FD_SET(p[0], &reads);
    struct timeval longWait = {5, 0};
    start = SDL_GetTicks();
    int one = select(p[0] + 1, &reads, nullptr, nullptr, &longWait);
    Uint32 woke = SDL_GetTicks() - start;
    SDL_WaitThread(thread, nullptr);
    fd_set writes;
    FD_ZERO(&writes);
    FD_SET(p[1], &writes);
    // With a null timeout this select would wait forever on a full pipe; holding one byte, the
    // write end is ready, so it returns 1.
    int writable = select(p[1] + 1, nullptr, &writes, nullptr, nullptr);
    close(p[0]);
    close(p[1]);
    seen = "timed out after " + std::to_string(timedOut) + " ms, woke after " +
           std::to_string(woke) + " ms";
    return none == 0 && cleared && timedOut >= 30 && timedOut < 50 && one == 1 &&
           FD_ISSET(p[0], &reads) && woke >= 40 && woke < 1000 && writable == 1;
}

bool pollSeesDataAndHangUp(std::string& seen) {
    int p[2];
    pipe(p);
    // Polled with a zero timeout on an empty pipe, only the write end is ready.
    struct pollfd ends[2] = {{p[0], POLLIN, 0}, {p[1], POLLOUT, 0}};
    int first = poll(ends, 2, 0);
    bool onlyWritable = ends[0].revents == 0 && ends[1].revents == POLLOUT;
    Transfer writer{p[1], "data", 30, true, false};
    SDL_Thread* thread = SDL_CreateThread(writerThread, &writer);
    struct pollfd reader = {p[0], POLLIN, 0};
    // A timeout of -1 waits until the writer, 30 ms later, puts "data" in.
    int woke = poll(&reader, 1, -1);
    bool readable = (reader.revents & POLLIN) != 0;
    SDL_WaitThread(thread, nullptr);
    char buffer[8];
    read(p[0], buffer, sizeof buffer);
    reader.revents = 0;
    // With the data read and the write end closed, poll reports POLLHUP without POLLIN; the 100 ms
    // limit keeps a wrong answer from waiting forever.
    int hung = poll(&reader, 1, 100);
    close(p[0]);
    seen = "first " + std::to_string(first) + ", then revents " + std::to_string(reader.revents);
    return first == 1 && onlyWritable && woke == 1 && readable && hung == 1 &&
           (reader.revents & POLLHUP) != 0 && (reader.revents & POLLIN) == 0;
}

bool pipeThroughStdio(std::string& seen) {
    int p[2];
    pipe(p);
    FILE* out = fdopen(p[1], "w");
    FILE* in = fdopen(p[0], "r");
    fprintf(out, "%d apples\n", 12);
    // fclose flushes "12 apples\n" into the pipe and closes the write end; without this, fgets
    // would find nothing and the following fgetc would block instead of giving EOF.
    fclose(out);
    char line[32] = {};
    fgets(line, sizeof line, in);
    bool ended = fgetc(in) == EOF && feof(in);
    fclose(in);
    seen = std::string("read \"") + line + "\"";
    return std::string(line) == "12 apples\n" && ended;
}

// A C++ stream over a pipe's read end takes what the writer sent as it
// comes, without waiting for a whole buffer.
bool ifstreamOverAPipe(std::string& seen) {
    int p[2];
    pipe(p);
    Transfer writer{p[1], "12 34\n", 0, false, false};
    // Runs on this thread with no delay; six bytes fit in the pipe, so the call returns without a
    // reader.
    writerThread(&writer);
    __gnu_cxx::stdio_filebuf<char> buffer(p[0], std::ios::in);
    std::istream in(&buffer);
    int a = 0, b = 0;
    in >> a >> b;
    // Extracting b stops at the newline already in the pipe. Closing the write end before the next
    // read lets ">> rest" meet the end of the file and set eofbit instead of blocking.
    close(p[1]);
    std::string rest;
    in >> rest;
    bool ended = in.eof();
    seen = "read " + std::to_string(a) + " " + std::to_string(b);
    return a == 12 && b == 34 && ended;
}

const Case pipes[] = {
    {"round-trip", pipeRoundTrip},
    {"reader-waits", readerWaitsForTheWriter},
    {"writer-waits", writerWaitsWhenFull},
    {"no-reader", writeWithoutReader},
    {"non-blocking", nonBlockingEnds},
    {"select", selectWaitsForAPipe},
    {"poll", pollSeesDataAndHangUp},
    {"stdio", pipeThroughStdio},
    {"iostream", ifstreamOverAPipe},
};

// ---- the rest ----

bool noSystemHeaderReadsFloatH(std::string& seen) {
    // The macro is a compile-time 0 or 1, so the check reduces to a constant.
    return expect(!FLOAT_H_READ_BY_SYSTEM_HEADERS, "a system header read the program's float.h",
                  seen);
}

// SDL_image's archive was built for a desktop C library and names its
// standard error stream; <iostream> names the C++ library's: the module links
// both, and both lead to the same place.
bool iostreamBesideSdlImage(std::string& seen) {
    // IMG_Load returns null for a file that is not there; a line through std::cerr must then leave
    // the stream good.
    SDL_Surface* none = IMG_Load("files_missing.png");
    std::cerr << "files: (a line through std::cerr)" << std::endl;
    return expect(none == nullptr && std::cerr.good(), "IMG_Load or std::cerr", seen);
}

const Case rest[] = {
    {"float-h", noSystemHeaderReadsFloatH},
    {"iostream-sdl-image", iostreamBesideSdlImage},
};

} // namespace

int main(int, char**) {
    // The timer subsystem backs SDL_GetTicks and SDL_Delay, which the pipe and select cases use.
    SDL_Init(SDL_INIT_TIMER);
    RUN_GROUP("streams", streams);
    RUN_GROUP("descriptors", descriptors);
    // Lock rows are LockCase, not Case, so they run in a loop of their own; unlike runGroup, this
    // loop neither resets nor prints errno.
    for (const LockCase& c : lockCases) {
        std::string seen;
        bool ok = runLockCase(c, seen);
        failures += ok ? 0 : 1;
        // On failure, seen follows "FAIL "; on success nothing follows "ok".
        debug_printf("files: locks %s %s%s\n", c.name, ok ? "ok" : "FAIL ", ok ? "" : seen.c_str());
    }
    // A local array, which lets RUN_GROUP still count its two entries with sizeof.
    const Case lockRest[] = {{"flock-lockf", flockAndLockf}, {"fcntl-errno", fcntlSetsErrno}};
    RUN_GROUP("locks", lockRest);
    RUN_GROUP("pipes", pipes);
    RUN_GROUP("rest", rest);
    // Only kFile is left by the cases; the other names they make are removed inside them.
    remove(kFile);
    SDL_Quit();
    debug_printf("files: done %d failures\n", failures);
    // The exit status is 1 if any check failed.
    return failures == 0 ? 0 : 1;
}
