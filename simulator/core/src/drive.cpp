/*
 * Maps guest paths such as A:\folder\file onto one host folder, the only folder the drive exposes,
 * and acts on files relative to what it finds. resolve splits the guest path into names, checks
 * the first against the folder's name, converts the rest from Latin-1 to UTF-8 and hands them to a
 * Walk. The Walk opens each folder with openat relative to the previous one, matches names without
 * regard to case and follows links itself. The resulting Place holds a descriptor for the parent
 * folder plus the last name, so later opens, stats, removes and renames act on what the walk found
 * instead of reparsing a host path. Paths that leave through '..' or an absolute link count only
 * if they lead back inside the folder's recorded spellings.
 */
#include "vandro/sim/drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <memory>
#include <system_error>

namespace vandro::sim {

namespace fs = std::filesystem;

namespace {

// As many links as the host itself follows in one path.
constexpr unsigned kLinkLimit = 40;

// Lengths must match first, then each byte pair is compared after std::tolower, so "ABC" equals
// "abc" but not "abcd".
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The root is dropped, so "/home/a/b/" gives {"home", "a", "b"}; the empty element after a
// trailing separator is skipped, while "." and ".." stay as names for the callers.
std::vector<std::string> hostNames(const fs::path& path) {
    std::vector<std::string> names;
    for (const fs::path& part : path.relative_path())
        if (!part.empty())
            names.push_back(part.string());
    return names;
}

// Empty pieces are skipped and start runs to one past the end so the last piece is taken, e.g.
// "a//b/" gives {"a", "b"} and "" gives nothing.
std::vector<std::string> splitLinkText(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            names.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// closedir also closes the descriptor that fdopendir took over.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The name in `dir` that equals `name` without regard to case: the name
// itself when it is there or nothing matches.
std::string matchCase(int dir, const std::string& name) {
    struct stat info;
    // When the exact spelling exists, or the lookup fails for a reason other than absence, the
    // name is kept and no listing is read.
    if (fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return name;
    // A fresh descriptor for "." is opened because fdopendir takes ownership of its descriptor and
    // the caller's dir must stay open.
    const int listing = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return name;
    std::unique_ptr<DIR, DirCloser> entries(fdopendir(listing));
    if (!entries) {
        // fdopendir failed, so it never took the descriptor and it is closed here.
        close(listing);
        return name;
    }
    // The first entry in readdir order wins when several spellings differ only by case.
    while (const dirent* entry = readdir(entries.get())) {
        if (sameLetters(entry->d_name, name))
            return entry->d_name;
    }
    return name;
}

// Each Place gets its own close-on-exec duplicate, so it stays usable after the Walk's descriptors
// are closed.
UniqueFd reopen(int fd) {
    return UniqueFd(fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

} // namespace

// Each byte becomes one code point: bytes below 0x80 stay, others become two bytes, e.g. 0xE9
// gives 0xC3 0xA9.
std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string utf8ToLatin1(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        // The length comes from the lead byte alone, and a sequence cut off by the end of the text
        // is shortened to what remains.
        unsigned length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        if (i + length > text.size())
            length = static_cast<unsigned>(text.size() - i);
        if (length == 1) {
            out.push_back(static_cast<char>(c));
        } else if (length == 2) {
            // A two-byte sequence above 0xFF, e.g. 0xC4 0x80 giving 0x100, becomes '?', as does
            // every longer sequence.
            const unsigned code = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
            out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        } else {
            out.push_back('?');
        }
        i += length;
    }
    return out;
}

// One resolution: names still to walk, the folders walked so far (each one
// held open, entered without following a link), and the links followed.
class Drive::Walk {
  public:
    Walk(const Drive& drive, const std::vector<std::string>& names)
        : drive_(drive), pending_(names.begin(), names.end()) {}

    // Names are taken from the front; a link or a '..' may push names back or replace the whole
    // queue, so the loop ends only when the queue is empty or a step fails.
    std::optional<Place> run() {
        while (!pending_.empty()) {
            const std::string name = std::move(pending_.front());
            pending_.pop_front();
            if (name.empty() || name == ".")
                continue;
            if (name == "..") {
                if (!up())
                    return std::nullopt;
                continue;
            }
            // The host spelling found here is used for every later step and recorded in walked_,
            // so Place.host carries the real spelling.
            const std::string hostName = matchCase(current(), name);
            struct stat info;
            if (fstatat(current(), hostName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                // Only a missing last name yields a Place, with type 0; a missing folder earlier
                // in the path fails the walk.
                if (errno == ENOENT && pending_.empty())
                    return place(hostName, 0); // may be created
                return std::nullopt;
            }
            // A link is never entered directly: follow puts its target's names in the queue, so
            // each hop is checked again.
            if (S_ISLNK(info.st_mode)) {
                if (!follow(hostName))
                    return std::nullopt;
                continue;
            }
            if (pending_.empty())
                return place(hostName, info.st_mode & S_IFMT);
            if (!S_ISDIR(info.st_mode))
                return std::nullopt;
            // O_NOFOLLOW makes the open fail if the entry has become a link since fstatat, instead
            // of entering where the link points.
            UniqueFd dir(openat(current(), hostName.c_str(),
                                O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!dir)
                return std::nullopt;
            dirs_.push_back(std::move(dir));
            walked_.push_back(hostName);
        }
        // The names ended on a folder reached through "..": the place is that
        // folder itself.
        Place p = place({}, S_IFDIR);
        // A Place with no name stands for current() itself, and isFolder is true only when the
        // walk ends at the module's folder; fsys_fopen, fsys_mkdir, fsys_remove and fsys_rename
        // refuse such a Place.
        p.isFolder = walked_.empty();
        return p;
    }

  private:
    // The deepest folder entered, or the module's folder when nothing has been entered.
    int current() const { return dirs_.empty() ? drive_.folderFd_.get() : dirs_.back().get(); }

    Place place(const std::string& name, mode_t type) {
        Place p;
        // host is folder_ joined with the walked spellings and the name; parent_ duplicates the
        // folder where the name was looked up.
        p.host = drive_.folder_;
        for (const std::string& n : walked_)
            p.host /= n;
        if (!name.empty())
            p.host /= name;
        p.parent_ = reopen(current());
        p.name_ = name;
        p.type_ = type;
        return p;
    }

    // A ".." that leaves the folder is followed only when the rest of the
    // names lead back into it.
    bool up() {
        // Inside the walk, '..' only drops the last folder and its descriptor.
        if (!walked_.empty()) {
            walked_.pop_back();
            dirs_.pop_back();
            return true;
        }
        // The path is built from the last recorded spelling, the canonical one when it could be
        // computed, minus its final name. For example, folder /home/u/mod with pending {"mod",
        // "x"} gives /home/u/mod/x, which leads back in as {"x"}.
        const std::vector<std::string>& folder = drive_.folderSpellings_.back();
        fs::path absolute("/");
        for (size_t i = 0; i + 1 < folder.size(); ++i)
            absolute /= folder[i];
        for (const std::string& n : pending_)
            absolute /= n;
        return restartAt(absolute);
    }

    // Puts a link's target in its place: a relative one goes on from the
    // link's folder, an absolute one must lead into the module's folder.
    bool follow(const std::string& link) {
        // The count covers every link followed in one resolve, so a loop of links fails once it
        // passes kLinkLimit.
        if (++links_ > kLinkLimit)
            return false;
        char target[PATH_MAX];
        const ssize_t length = readlinkat(current(), link.c_str(), target, sizeof target);
        // readlinkat adds no terminator, so the length bounds the text; an empty target, an error,
        // or a target that may have been cut at PATH_MAX fails.
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target)
            return false;
        const std::string_view text(target, static_cast<size_t>(length));
        if (text.front() == '/') {
            fs::path absolute(std::string{text});
            for (const std::string& n : pending_)
                absolute /= n;
            return restartAt(absolute);
        }
        // A relative target's names go ahead of the pending ones and start from the link's own
        // folder; a link in folder a whose target is ../c steps out of a and into c.
        const auto names = splitLinkText(text);
        pending_.insert(pending_.begin(), names.begin(), names.end());
        return true;
    }

    bool restartAt(const fs::path& absolute) {
        // On failure the walk is left as it was and the caller fails it; on success every folder
        // entered is released and the walk starts again at the module's folder.
        auto names = drive_.namesInside(absolute);
        if (!names)
            return false;
        dirs_.clear();
        walked_.clear();
        pending_.assign(names->begin(), names->end());
        return true;
    }

    const Drive& drive_;
    // A deque lets names be taken from the front and a link's target be inserted there.
    std::deque<std::string> pending_;
    // dirs_ and walked_ grow and shrink together: one descriptor per recorded spelling.
    std::vector<UniqueFd> dirs_;
    std::vector<std::string> walked_;
    unsigned links_ = 0;
};

Drive::Drive(fs::path folder, std::string folderName)
    : folder_(std::move(folder)), folderName_(std::move(folderName)),
      folderFd_(open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    std::error_code ec;
    // Two spellings are kept, the normalised absolute path and, when it can be computed, the
    // canonical one, so a path that leaves and re-enters matches under either.
    const fs::path absolute = fs::absolute(folder_, ec).lexically_normal();
    const fs::path canonical = fs::canonical(folder_, ec);
    folderSpellings_.push_back(hostNames(absolute));
    if (!ec)
        folderSpellings_.push_back(hostNames(canonical));
}

std::string Drive::guestPathOf(const std::string& fileName) const {
    // Host names are UTF-8 and the module sees Latin-1, so the file name is converted here.
    return "A:\\" + folderName_ + "\\" + utf8ToLatin1(fileName);
}

std::optional<std::vector<std::string>> Drive::components(std::string_view path) const {
    std::vector<std::string> parts;
    // A drive letter other than A fails; a path with neither a letter nor a leading slash goes
    // under the folder's name. So "x.txt" gives {folderName, "x.txt"}, while "\" or "A:" gives an
    // empty stack, the root.
    if (path.size() >= 2 && path[1] == ':') {
        if (std::tolower(static_cast<unsigned char>(path[0])) != 'a')
            return std::nullopt;
        path.remove_prefix(2);
    } else if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
        // A relative name starts in the module's folder.
        parts.push_back(folderName_);
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A '..' above the root fails rather than being ignored.
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        // An embedded NUL would cut the name short in the host calls, so such a name fails.
        if (part.find('\0') != std::string_view::npos)
            return std::nullopt;
        parts.emplace_back(part);
    }
    return parts;
}

std::optional<std::vector<std::string>> Drive::namesInside(const fs::path& absolute) const {
    // Outside the folder the names are taken by their letters alone; from
    // the folder on, the walk follows them on the host.
    const std::vector<std::string> names = hostNames(absolute);
    std::vector<std::string> at;
    // Every prefix, the empty one and the whole path included, is compared with each spelling, and
    // the first match returns the names after it. For example, /home/u/x/../mod/f with folder
    // /home/u/mod gives {"f"}.
    for (size_t i = 0; i <= names.size(); ++i) {
        for (const auto& spelling : folderSpellings_)
            if (at == spelling)
                return std::vector<std::string>(names.begin() + long(i), names.end());
        if (i == names.size())
            break;
        if (names[i] == "..") {
            if (!at.empty())
                at.pop_back();
        } else if (names[i] != ".") {
            at.push_back(names[i]);
        }
    }
    return std::nullopt;
}

std::optional<Drive::Place> Drive::resolve(std::string_view path) const {
    if (!folderFd_)
        return std::nullopt;
    auto parts = components(path);
    if (!parts)
        return std::nullopt;
    // The root sits above the folder; its Place has no name and lists only the folder.
    if (parts->empty()) {
        Place root;
        root.host = folder_;
        root.isRoot = true;
        root.parent_ = reopen(folderFd_.get());
        root.type_ = S_IFDIR;
        return root;
    }
    // The first name may match the folder's name in any case; the rest are converted to UTF-8 for
    // the host walk.
    if (!sameLetters((*parts)[0], folderName_))
        return std::nullopt;
    std::vector<std::string> names;
    for (size_t i = 1; i < parts->size(); ++i)
        names.push_back(latin1ToUtf8((*parts)[i]));
    return Walk(*this, names).run();
}

std::optional<std::vector<std::string>> Drive::list(const Place& place) const {
    if (place.isRoot)
        return std::vector<std::string>{folderName_};
    if (!place.parent_ || (place.exists() && !S_ISDIR(place.type_)))
        return std::nullopt;
    // A Place with no name lists its parent_ through "."; a Place with type 0 for a missing name
    // is tried and fails in openat.
    const char* name = place.name_.empty() ? "." : place.name_.c_str();
    const int fd = openat(place.parent_.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::unique_ptr<DIR, DirCloser> entries(fdopendir(fd));
    if (!entries) {
        close(fd);
        return std::nullopt;
    }
    std::vector<std::string> hostNames;
    while (const dirent* entry = readdir(entries.get())) {
        const std::string_view n = entry->d_name;
        if (n != "." && n != "..")
            hostNames.emplace_back(n);
    }
    // Sorting by host bytes gives the same order on every listing.
    std::sort(hostNames.begin(), hostNames.end());
    std::vector<std::string> names;
    for (const std::string& n : hostNames) {
        std::string spelled = utf8ToLatin1(n);
        // Names that do not survive the UTF-8 to Latin-1 round trip, or that contain a backslash
        // the module would read as a separator, are left out.
        if (latin1ToUtf8(spelled) == n && spelled.find('\\') == std::string::npos)
            names.push_back(std::move(spelled));
    }
    return names;
}

UniqueFd Drive::Place::openRegular(int flags) const {
    if (name_.empty() || (exists() && !S_ISREG(type_)))
        return {};
    // O_NONBLOCK keeps the open from hanging on a FIFO, and the fstat check rejects anything not a
    // regular file, even one that changed type after the walk.
    UniqueFd fd(openat(parent_.get(), name_.c_str(),
                       flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    struct stat info;
    if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const int status = fcntl(fd.get(), F_GETFL);
    // Blocking mode is restored so reads and writes on the file behave normally.
    if (status < 0 || fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return {};
    return fd;
}

bool Drive::Place::status(struct stat& info) const {
    // A nameless Place reports the folder held in parent_; a link counts as failure.
    const int result = name_.empty()
                           ? fstat(parent_.get(), &info)
                           : fstatat(parent_.get(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW);
    return result == 0 && !S_ISLNK(info.st_mode);
}

bool Drive::Place::makeFolder() const {
    return !name_.empty() && mkdirat(parent_.get(), name_.c_str(), 0777) == 0;
}

bool Drive::Place::remove() const {
    struct stat info;
    if (name_.empty() || fstatat(parent_.get(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // AT_REMOVEDIR removes a folder only when it is empty.
    const int how = S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0;
    return unlinkat(parent_.get(), name_.c_str(), how) == 0;
}

bool Drive::Place::renameTo(const Place& to) const {
    if (name_.empty() || to.name_.empty())
        return false;
    // RENAME_NOREPLACE has the host refuse an existing destination in the same step as the rename.
    if (renameat2(parent_.get(), name_.c_str(), to.parent_.get(), to.name_.c_str(),
                  RENAME_NOREPLACE) == 0)
        return true;
    // The check-then-rename fallback is used only when the flag is unsupported.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A host file system that cannot refuse to replace by itself.
    struct stat info;
    // The fallback goes on only when the destination is known to be absent; any other stat error
    // fails.
    if (fstatat(to.parent_.get(), to.name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ||
        errno != ENOENT)
        return false;
    return renameat(parent_.get(), name_.c_str(), to.parent_.get(), to.name_.c_str()) == 0;
}

} // namespace vandro::sim
