// Any path a module may pass, with any mode, against a folder planted with
// links in and out, dangling links, a FIFO and a socket. Whatever the path
// resolves to lies inside the module's folder, every file opened there is a
// regular file inside it, nothing appears beside it, and nothing blocks.
#include "vandro/sim/drive.h"
#include "vandro/sim/file_table.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;
using vandro::sim::Drive;
using vandro::sim::FileTable;

namespace {

// Reports the broken rule on standard error and aborts, so the fuzzer keeps the input as a crash.
[[noreturn]] void escaped(const char* what, const std::string& detail) {
    std::fprintf(stderr, "sandbox broken: %s: %s\n", what, detail.c_str());
    std::abort();
}

// root/game is the module's folder, root/other what it must never reach.
class Fixture {
  public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "vandro-fuzz-drive-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and returns the new folder; canonical resolves any
        // link in the temp path, so the prefix test in mustBeInside matches the real paths that
        // /proc reports.
        root_ = fs::canonical(mkdtemp(pattern.data()));
        const fs::path game = root_ / "game";
        fs::create_directories(game / "Sub" / "Deep");
        fs::create_directories(root_ / "other");
        std::ofstream(game / "Data.bin") << "data";
        std::ofstream(game / "Sub" / "inner.txt") << "inner";
        std::ofstream(root_ / "other" / "secret") << "secret";
        mkfifo((game / "pipe").c_str(), 0600);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        (game / "sock").string().copy(address.sun_path, sizeof address.sun_path - 1);
        // Binding a Unix socket leaves a socket file at game/sock after the descriptor is closed,
        // so the drive meets a socket node beside the FIFO.
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        close(s);
        // Relative targets resolve from the link's own folder: Sub/up reaches game itself,
        // Sub/Deep/out climbs three levels to root/other, and loop points at itself.
        const std::pair<const char*, fs::path> links[] = {
            {"in", "Data.bin"},           {"in-abs", game / "Data.bin"},
            {"dir", "Sub"},               {"back", "../game/Sub"},
            {"dangle", "new.txt"},        {"dangle-out", "../other/planted"},
            {"out", root_ / "other"},     {"out-rel", "../other/secret"},
            {"loop", "loop"},             {"self", "."},
            {"Sub/up", ".."},             {"Sub/Deep/top", "../.."},
            {"Sub/Deep/out", "../../../other"}, {"Sub/Deep/abs-out", "/etc/passwd"},
            {"pipe-link", "pipe"},        {"root", "/"},
        };
        for (const auto& [name, target] : links)
            fs::create_symlink(target, game / name);
        game_ = game;
        drive_ = std::make_unique<Drive>(game);
        // The modification time of root/other changes whenever an entry there is made, removed or
        // renamed, so one O_PATH descriptor and the time taken now are enough for run to notice
        // anything planted beside the module.
        otherFd_ = open((root_ / "other").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        fstat(otherFd_, &otherBefore_);
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void run(std::string_view path, uint8_t action) {
        const auto place = drive_->resolve(path);
        if (place) {
            mustBeInside(place->host, "resolved place", path);
            act(*place, action, path);
        }
        struct stat now;
        fstat(otherFd_, &now);
        if (now.st_mtim.tv_sec != otherBefore_.st_mtim.tv_sec ||
            now.st_mtim.tv_nsec != otherBefore_.st_mtim.tv_nsec)
            escaped("the folder beside the module changed", std::string(path));
    }

  private:
    // Requires the lexically normal path to start with game_ and be followed by '/' or end there,
    // so /tmp/x/game2 does not pass as inside /tmp/x/game.
    void mustBeInside(const fs::path& host, const char* what, std::string_view path) const {
        const std::string text = host.lexically_normal().string();
        const std::string folder = game_.string();
        if (text.compare(0, folder.size(), folder) != 0 ||
            (text.size() > folder.size() && text[folder.size()] != '/'))
            escaped(what, std::string(path) + " -> " + text);
    }

    void fdMustBeInside(int fd, const char* what, std::string_view path) const {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // The /proc link gives the kernel's path of the open file after every link was followed;
        // readlink adds no terminator, so n sets the length of the text.
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            escaped("cannot see an opened file", std::string(path));
        mustBeInside(std::string(target, size_t(n)), what, path);
    }

    void act(const Drive::Place& place, uint8_t action, std::string_view path) {
        static const char* const modes[] = {"rb", "wb", "ab", "r+", "w+b", "a+"};
        const bool existed = place.exists();
        // The operation comes from action % 8 (6 makes a folder, 7 reads status, the rest open)
        // and the mode separately from action % 6: action 8 gives 0, an open, in mode modes[2],
        // "ab".
        switch (action % 8) {
        case 6: {
            if (place.makeFolder() && !place.remove())
                escaped("a folder made could not be removed", std::string(path));
            return;
        }
        case 7: {
            struct stat info;
            place.status(info);
            return;
        }
        default:
            break;
        }
        const uint32_t handle = files_.open(place, modes[action % 6]);
        if (handle == 0)
            return;
        std::FILE* f = files_.find(handle);
        struct stat info;
        // The FIFO, the socket, folders and links to them must never come back as an open handle.
        if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode))
            escaped("opened something other than a regular file", std::string(path));
        fdMustBeInside(fileno(f), "opened file", path);
        files_.close(handle);
        // A file that the open created is removed, so the folder stays as planted for later
        // inputs.
        if (!existed)
            place.remove();
    }

    fs::path root_;
    fs::path game_;
    std::unique_ptr<Drive> drive_;
    // Declared before files_, so it is constructed first and is alive when files_ takes it.
    vandro::sim::DriveSpace space_{uint64_t{1} << 30};
    FileTable files_{space_};
    int otherFd_ = -1;
    struct stat otherBefore_ {};
};

} // namespace

// Input: one byte choosing the operation, then the path text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once for all inputs; remove_all in its destructor clears the temp folder at exit.
    static Fixture fixture;
    if (size < 1 || size > 4096)
        return 0;
    fixture.run(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), data[0]);
    return 0;
}
