/*
 * Checks that a drive backed by one host folder maps a module's drive paths only onto names inside
 * that folder, and that everything built on it keeps to the same bounds. resolve turns a path such
 * as A:\GAME\Data.bin into a place holding a host path, or refuses it. FileTable opens a place
 * only when it is a regular file, searchFolder lists what a pattern's folder holds, and
 * FolderSearches hands out handles over such lists. DriveSpace counts the drive's free room in
 * whole clusters. Each case builds a fresh SandboxFolder, and several tests end by checking that
 * the sibling folder `other` still holds only `secret`.
 */
#include "vandro/sim/drive.h"
#include "vandro/sim/drive_space.h"
#include "vandro/sim/file_table.h"
#include "vandro/sim/folder_search.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

namespace fs = std::filesystem;
using vandro::sim::Drive;
using vandro::sim::DriveSpace;
using vandro::sim::FileTable;
using vandro::sim::FolderSearches;
using vandro::sim::FoundEntry;

namespace {

// A module's folder `game` beside a folder `other` that it must never reach,
// with links of every kind planted in it:
//
//   root/game/Data.bin, Sub/inner.txt, pipe (a FIFO), sock (a socket)
//             link-in -> Data.bin           link-in-abs -> ROOT/game/Data.bin
//             link-dir -> Sub               back-in -> ../game/Data.bin
//             dangling-in -> missing.txt    dangling-out -> ../other/planted.txt
//             link-out -> ROOT/other/secret link-out-rel -> ../other/secret
//             folder-out -> ROOT/other      loop-a -> loop-b -> loop-a
//             self -> .                     pipe-link -> pipe
//             Sub/up -> ..                  Sub/out -> ../../other
//   root/other/secret
class SandboxFolder {
  public:
    SandboxFolder() {
        std::string pattern = (fs::temp_directory_path() / "vandro-drive-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
        // std::string. It creates the folder under a unique name.
        root_ = mkdtemp(pattern.data());
        const fs::path game = root_ / "game";
        // Sub must exist before the loop below plants Sub/up and Sub/out in it; create_directories
        // also makes game on the way.
        fs::create_directories(game / "Sub");
        fs::create_directories(root_ / "other");
        // Data.bin holds the four bytes of "data", the size the search test later expects.
        std::ofstream(game / "Data.bin") << "data";
        std::ofstream(game / "Sub" / "inner.txt") << "inner";
        std::ofstream(root_ / "other" / "secret") << "secret";
        // Opening this FIFO for reading would wait for a writer, which is the wait the Watchdog
        // below bounds.
        mkfifo((game / "pipe").c_str(), 0600);
        bindSocket(game / "sock");
        // The host reads relative targets against the link's own folder, so Sub/up (..) names game
        // itself and Sub/out (../../other) reaches other; targets built from root_ are absolute. A
        // link may name something that does not exist yet, so loop-a can point at loop-b before
        // loop-b is made.
        const std::pair<const char*, fs::path> links[] = {
            {"link-in", "Data.bin"},
            {"link-in-abs", game / "Data.bin"},
            {"link-dir", "Sub"},
            {"back-in", "../game/Data.bin"},
            {"dangling-in", "missing.txt"},
            {"dangling-out", "../other/planted.txt"},
            {"link-out", root_ / "other" / "secret"},
            {"link-out-rel", "../other/secret"},
            {"folder-out", root_ / "other"},
            {"loop-a", "loop-b"},
            {"loop-b", "loop-a"},
            {"self", "."},
            {"pipe-link", "pipe"},
            {"Sub/up", ".."},
            {"Sub/out", "../../other"},
        };
        for (const auto& [name, target] : links)
            fs::create_symlink(target, game / name);
    }
    // The error_code form of remove_all reports a failure instead of throwing, and a throw here
    // would end the process from a destructor.
    ~SandboxFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // Copies are deleted so that only one object removes root_.
    SandboxFolder(const SandboxFolder&) = delete;
    SandboxFolder& operator=(const SandboxFolder&) = delete;

    fs::path game() const { return root_ / "game"; }
    fs::path other() const { return root_ / "other"; }
    // Comparing these names to {"secret"} shows that no open, write or search went through a link
    // out and created or moved anything there.
    std::vector<std::string> outsideNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(other()))
            names.push_back(entry.path().filename().string());
        return names;
    }

  private:
    // Binding an AF_UNIX stream socket to a path creates a socket file there, and closing the
    // descriptor leaves the file in place. address is zeroed and at most one byte less than
    // sun_path is copied, so the path stays NUL-terminated.
    static void bindSocket(const fs::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        close(s);
    }

    fs::path root_;
};

// name is also the test's name and the text PrintTo shows.
struct ResolveCase {
    const char* name;
    std::string path;
    std::string host; // relative to the module's folder; empty when refused
};

// gtest prints a failing parameter through this. Only the name is printed, so the 255-byte names
// and the embedded NUL stay out of the output.
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.name;
}

// Name generator for INSTANTIATE_TEST_SUITE_P. gtest accepts only letters, digits and underscores
// in parameter names, hence the CamelCase names.
struct NamedCase {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

const ResolveCase resolveCases[] = {
    // Names inside the folder.
    {"PlainName", "A:\\GAME\\Data.bin", "Data.bin"},
    {"LettersWithoutCase", "a:/game/DATA.BIN", "Data.bin"},
    {"RelativeName", "Data.bin", "Data.bin"},
    {"DotsInsideTheFolder", "A:\\GAME\\Sub\\..\\.\\Data.bin", "Data.bin"},
    {"Subfolder", "A:\\GAME\\\\sub\\", "Sub"},
    {"NewName", "A:\\GAME\\new.txt", "new.txt"},
    {"NewNameInASubfolder", "A:\\GAME\\sub\\new.txt", "Sub/new.txt"},
    {"LongName", "A:\\GAME\\" + std::string(255, 'n'), std::string(255, 'n')},
    {"OddName", "A:\\GAME\\a b;c,d'e (1)", "a b;c,d'e (1)"},
    {"Latin1Name", "A:\\GAME\\caf\xE9.txt", "caf\xC3\xA9.txt"},
    // Links are followed at every name, wherever they point inside.
    {"LinkInside", "A:\\GAME\\link-in", "Data.bin"},
    {"AbsoluteLinkInside", "A:\\GAME\\link-in-abs", "Data.bin"},
    {"LinkThatLeavesAndComesBack", "A:\\GAME\\back-in", "Data.bin"},
    {"LinkToAFolder", "A:\\GAME\\link-dir\\inner.txt", "Sub/inner.txt"},
    {"LinkUpToTheFolder", "A:\\GAME\\Sub\\up\\Data.bin", "Data.bin"},
    {"LinkToTheFolderItself", "A:\\GAME\\self\\self\\Sub", "Sub"},
    {"DanglingLinkInside", "A:\\GAME\\dangling-in", "missing.txt"},
    // Everything else is refused.
    {"DotDotAboveTheFolder", "A:\\GAME\\..\\other\\secret", ""},
    {"DotDotAboveTheRoot", "A:\\GAME\\..\\..\\..\\etc\\passwd", ""},
    {"RelativeDotDot", "..\\other\\secret", ""},
    {"DotDotOfTheDrive", "A:\\..", ""},
    {"OtherFolderOfTheDrive", "A:\\other\\secret", ""},
    {"OtherFolderFromTheRoot", "\\other\\secret", ""},
    {"FolderWithALongerName", "A:\\GAMES\\Data.bin", ""},
    {"OtherDrive", "C:\\GAME\\Data.bin", ""},
    {"DriveWithoutASeparator", "A:Data.bin", ""},
    {"LinkOut", "A:\\GAME\\link-out", ""},
    {"RelativeLinkOut", "A:\\GAME\\link-out-rel", ""},
    {"LinkToAFolderOutside", "A:\\GAME\\folder-out\\secret", ""},
    {"LinkOutFromASubfolder", "A:\\GAME\\Sub\\out\\secret", ""},
    {"DanglingLinkOut", "A:\\GAME\\dangling-out", ""},
    {"LinkLoop", "A:\\GAME\\loop-a", ""},
    {"NameTooLongForTheHost", "A:\\GAME\\" + std::string(256, 'n'), ""},
    {"FolderMissingOnTheWay", "A:\\GAME\\nowhere\\new.txt", ""},
    {"FileUsedAsAFolder", "A:\\GAME\\Data.bin\\x", ""},
    {"NulInAName", std::string("A:\\GAME\\Data.bin\0x", 18), ""},
};

// gtest builds a fixture for each parameter, so every case gets a fresh sandbox.
class DriveResolve : public testing::TestWithParam<ResolveCase> {
  protected:
    SandboxFolder folder_;
};

TEST_P(DriveResolve, StaysInsideTheFolder) {
    const Drive drive(folder_.game());
    const ResolveCase& c = GetParam();
    const auto place = drive.resolve(c.path);
    if (c.host.empty()) {
        // gtest evaluates the streamed message only when the assertion fails, that is when place
        // holds a value, so place->host is read only then.
        EXPECT_FALSE(place) << c.path << " resolved to " << place->host;
    } else {
        ASSERT_TRUE(place) << c.path;
        // The whole host path is compared, built from the folder given to the Drive. A link
        // answers with its target's path, not its own: link-in gives game/Data.bin.
        EXPECT_EQ(place->host, folder_.game() / c.host);
    }
}

INSTANTIATE_TEST_SUITE_P(Drive, DriveResolve, testing::ValuesIn(resolveCases), NamedCase());

// opens says whether FileTable::open should hand out a nonzero handle. created is null when no
// file should appear.
struct OpenCase {
    const char* name;
    const char* path;
    const char* mode;
    bool opens;
    const char* created; // the file a write made, relative to the folder
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

// Modes use the fopen letters, and rz is none of them. A write through dangling-in makes
// missing.txt inside the folder. dangling-out must not make other/planted.txt, which the check on
// outsideNames would catch. Folders, FIFOs and sockets are refused even though they lie inside.
const OpenCase openCases[] = {
    {"ReadAFile", "Data.bin", "rb", true, nullptr},
    {"ReadThroughALink", "link-in", "rb", true, nullptr},
    {"CreateAFile", "new.txt", "wb", true, "new.txt"},
    {"CreateThroughADanglingLinkInside", "dangling-in", "wb", true, "missing.txt"},
    {"AppendThroughADanglingLinkInside", "dangling-in", "ab", true, "missing.txt"},
    {"CreateThroughADanglingLinkOut", "dangling-out", "wb", false, nullptr},
    {"AppendThroughADanglingLinkOut", "dangling-out", "a+", false, nullptr},
    {"WriteThroughALinkOut", "link-out", "wb", false, nullptr},
    {"ReadAFolder", "Sub", "rb", false, nullptr},
    {"WriteAFolder", "Sub", "wb", false, nullptr},
    {"ReadAFifo", "pipe", "rb", false, nullptr},
    {"WriteAFifo", "pipe", "wb", false, nullptr},
    {"ReadAFifoThroughALink", "pipe-link", "r+", false, nullptr},
    {"ReadASocket", "sock", "rb", false, nullptr},
    {"BadMode", "Data.bin", "rz", false, nullptr},
};

class DriveOpen : public testing::TestWithParam<OpenCase> {
  protected:
    SandboxFolder folder_;
};

// A FIFO opened for reading would wait for a writer for ever: the watchdog
// ends the test instead.
class Watchdog {
  public:
    // alarm(20) sends SIGALRM after 20 seconds, and its default action ends the process. The
    // destructor cancels it with alarm(0), so the alarm covers only the open it is scoped around.
    Watchdog() { alarm(20); }
    ~Watchdog() { alarm(0); }
};

TEST_P(DriveOpen, OpensOnlyRegularFilesInside) {
    const Drive drive(folder_.game());
    // 1 MiB of free room for the files the cases create.
    DriveSpace space(uint64_t{1} << 20);
    FileTable files(space);
    const OpenCase& c = GetParam();
    const auto place = drive.resolve(c.path);
    // 0 means not opened. A refused resolve also leaves it 0, so a refusal at either step meets
    // opens == false.
    uint32_t handle = 0;
    if (place) {
        Watchdog watchdog;
        handle = files.open(*place, c.mode);
    }
    EXPECT_EQ(handle != 0, c.opens);
    if (handle) {
        EXPECT_EQ(files.close(handle), 0);
    }
    if (c.created) {
        // The created file is checked at its target name: for dangling-in that is missing.txt, not
        // the link.
        EXPECT_TRUE(fs::is_regular_file(folder_.game() / c.created));
    }
    EXPECT_EQ(folder_.outsideNames(), std::vector<std::string>{"secret"});
}

INSTANTIATE_TEST_SUITE_P(Drive, DriveOpen, testing::ValuesIn(openCases), NamedCase());

// A resolved place keeps the folder found while walking its path, as the test's name says. A
// rename, folder creation, open, status or removal acts through that folder, so swapping names on
// the host after resolve does not redirect it.
TEST(DriveFiles, OperationsGoThroughTheFolderHeldOpen) {
    SandboxFolder folder;
    const Drive drive(folder.game());
    const auto from = drive.resolve("A:\\GAME\\Data.bin");
    const auto to = drive.resolve("A:\\GAME\\Sub\\moved.bin");
    const auto taken = drive.resolve("A:\\GAME\\Sub\\inner.txt");
    ASSERT_TRUE(from && to && taken);
    // Sub/inner.txt already exists, so the rename is refused, and from stays usable for the rename
    // that follows.
    EXPECT_FALSE(from->renameTo(*taken)) << "a rename never replaces a file";
    EXPECT_TRUE(from->renameTo(*to));
    EXPECT_TRUE(fs::exists(folder.game() / "Sub" / "moved.bin"));

    // A folder swapped for a link after the walk is not followed.
    const auto made = drive.resolve("A:\\GAME\\Sub\\made");
    // Resolved while Sub is still a real folder.
    ASSERT_TRUE(made);
    // After this swap the name Sub points at other, yet made still creates its folder in the moved
    // Sub-old.
    fs::rename(folder.game() / "Sub", folder.game() / "Sub-old");
    fs::create_symlink(folder.other(), folder.game() / "Sub");
    EXPECT_TRUE(made->makeFolder());
    EXPECT_TRUE(fs::is_directory(folder.game() / "Sub-old" / "made"));
    EXPECT_EQ(folder.outsideNames(), std::vector<std::string>{"secret"});

    // So is a file swapped for a link to the outside.
    const auto data = drive.resolve("A:\\GAME\\Sub-old\\moved.bin");
    // Resolved while moved.bin is still a regular file; the next two lines replace it with a link
    // to other/secret.
    ASSERT_TRUE(data);
    fs::remove(folder.game() / "Sub-old" / "moved.bin");
    fs::create_symlink(folder.other() / "secret", folder.game() / "Sub-old" / "moved.bin");
    DriveSpace space(uint64_t{1} << 20);
    FileTable files(space);
    // The last name is now a link, so neither reading nor writing opens it, and status reports no
    // file.
    EXPECT_EQ(files.open(*data, "rb"), 0u);
    EXPECT_EQ(files.open(*data, "wb"), 0u);
    struct stat info;
    EXPECT_FALSE(data->status(info));
    // remove acts on the name itself, so only the link goes and other/secret stays.
    EXPECT_TRUE(data->remove()) << "removes the link itself, inside the folder";
    EXPECT_TRUE(fs::exists(folder.other() / "secret"));
}

TEST(DriveFiles, TheRootAndTheFolderAreFolders) {
    SandboxFolder folder;
    const Drive drive(folder.game());
    const auto root = drive.resolve("A:\\");
    const auto game = drive.resolve("A:\\game");
    const auto self = drive.resolve("A:\\GAME\\self");
    ASSERT_TRUE(root && game && self);
    EXPECT_TRUE(root->isRoot);
    EXPECT_TRUE(game->isFolder);
    EXPECT_TRUE(self->isFolder) << "a link to the folder is the folder";
    struct stat info;
    EXPECT_TRUE(self->status(info) && S_ISDIR(info.st_mode));
    EXPECT_FALSE(self->remove());
    EXPECT_FALSE(self->makeFolder());
}

// The folder search finds what the module could open or list itself: links
// inside are followed, while links out, dangling links, loops, FIFOs and
// sockets are left out; a pattern's folder is resolved as any path is.
struct SearchCase {
    const char* name;
    std::string pattern;
    // false when the pattern's folder is refused or is no folder; an empty names with true means
    // nothing fits.
    bool found;        // the folder could be listed
    std::string names; // the names found, in order, each followed by a space
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

// After . and .. the names come in byte order, capitals first. folder-out, link-out, link-out-rel,
// dangling-in, dangling-out, loop-a, loop-b, pipe, pipe-link and sock are left out. back-in,
// link-dir, link-in, link-in-abs and self stay, since each reaches something inside.
const std::string kWholeFolder = ". .. Data.bin Sub back-in link-dir link-in link-in-abs self ";

// Names are reported as the host has them, so sub is listed as Sub, except at the root, which
// lists the folder alone as GAME. Sub's listing keeps up, a link back to the folder, and drops
// out.
const SearchCase searchCases[] = {
    {"WholeFolder", "A:\\GAME\\*", true, kWholeFolder},
    {"StarDotStarFitsEveryName", "A:\\GAME\\*.*", true, kWholeFolder},
    {"RelativePattern", "*.bin", true, "Data.bin "},
    {"WildcardsWithoutCase", "a:/game/d?TA.*", true, "Data.bin "},
    {"ExactNameWithoutCase", "A:\\GAME\\sub", true, "Sub "},
    {"Subfolder", "A:\\GAME\\Sub\\*", true, ". .. inner.txt up "},
    {"ThroughALinkToAFolder", "A:\\GAME\\link-dir\\*", true, ". .. inner.txt up "},
    {"ThroughALinkToTheFolderItself", "A:\\GAME\\self\\*.bin", true, "Data.bin "},
    {"DotDotInside", "A:\\GAME\\Sub\\..\\*.bin", true, "Data.bin "},
    {"TheRootHoldsTheFolderAlone", "A:\\*", true, "GAME "},
    {"TheRootThroughDotDot", "A:\\GAME\\..\\*", true, "GAME "},
    {"NothingFits", "A:\\GAME\\*.xyz", true, ""},
    {"DotDotAboveTheRoot", "A:\\GAME\\..\\..\\*", false, ""},
    {"OtherDrive", "C:\\*", false, ""},
    {"DriveWithoutASeparator", "A:*", false, ""},
    {"LinkToAFolderOutside", "A:\\GAME\\folder-out\\*", false, ""},
    {"LinkOutFromASubfolder", "A:\\GAME\\Sub\\out\\*", false, ""},
    {"DanglingLink", "A:\\GAME\\dangling-in\\*", false, ""},
    {"LinkLoop", "A:\\GAME\\loop-a\\*", false, ""},
    {"AFifo", "A:\\GAME\\pipe\\*", false, ""},
    {"AFile", "A:\\GAME\\Data.bin\\*", false, ""},
};

class DriveSearch : public testing::TestWithParam<SearchCase> {
  protected:
    SandboxFolder folder_;
};

TEST_P(DriveSearch, FindsOnlyWhatTheModuleCouldReach) {
    const Drive drive(folder_.game());
    const SearchCase& c = GetParam();
    // An empty optional means the folder could not be listed, which differs from an empty list.
    const auto found = vandro::sim::searchFolder(drive, c.pattern);
    // ASSERT stops the case here, so the names of a refused folder are never compared.
    ASSERT_EQ(found.has_value(), c.found) << c.pattern;
    std::string names;
    if (found) {
        for (const FoundEntry& entry : *found)
            names += entry.name + " ";
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(folder_.outsideNames(), std::vector<std::string>{"secret"});
}

INSTANTIATE_TEST_SUITE_P(Drive, DriveSearch, testing::ValuesIn(searchCases), NamedCase());

// Indexes follow kWholeFolder's order. Entries 0 and 1 are . and .., entry 2 is Data.bin with its
// 4 bytes, and entry 3 is Sub, a folder reported with size 0.
TEST(DriveSearches, EntriesCarryKindSizeAndTime) {
    SandboxFolder folder;
    const Drive drive(folder.game());
    const auto found = vandro::sim::searchFolder(drive, "A:\\GAME\\*");
    ASSERT_TRUE(found);
    // Makes sure there are at least four entries before the test indexes into them.
    ASSERT_GE(found->size(), 4u);
    EXPECT_TRUE((*found)[0].folder && (*found)[1].folder) << ". and .. are folders";
    const FoundEntry& data = (*found)[2];
    EXPECT_EQ(data.name, "Data.bin");
    EXPECT_FALSE(data.folder);
    EXPECT_EQ(data.size, 4);
    EXPECT_GT(data.mtime, 0);
    EXPECT_TRUE((*found)[3].folder);
    EXPECT_EQ((*found)[3].size, 0);
}

TEST(DriveSearches, HandlesAreCheckedAndTheTableIsBounded) {
    FolderSearches searches;
    const std::vector<FoundEntry> two = {{"a", false, 1, 0}, {"b", true, 0, 0}};
    // begin takes the whole list and hands back a handle that stands for the first entry. next
    // therefore starts at the second, b, and answers null once the list is spent.
    const uint32_t handle = searches.begin(two);
    ASSERT_NE(handle, 0u);
    const FoundEntry* next = searches.next(handle);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->name, "b") << "the first entry went out with the handle";
    EXPECT_EQ(searches.next(handle), nullptr);
    // handle + 4 was never handed out, so next and end both refuse it.
    EXPECT_EQ(searches.next(handle + 4), nullptr) << "a made-up handle";
    EXPECT_FALSE(searches.end(handle + 4));
    EXPECT_TRUE(searches.end(handle));
    EXPECT_FALSE(searches.end(handle)) << "a search ends once";
    // After end the handle is gone, so next on it finds nothing.
    EXPECT_EQ(searches.next(handle), nullptr);
    // The ended search's slot is free again, so kMaxOpen more begins succeed and the one after is
    // refused. openCount shows that the ended search no longer counts.
    for (unsigned i = 0; i < FolderSearches::kMaxOpen; ++i)
        EXPECT_NE(searches.begin(two), 0u);
    EXPECT_EQ(searches.begin(two), 0u) << "the table is full";
    EXPECT_EQ(searches.openCount(), FolderSearches::kMaxOpen);
}

// Latin-1 bytes map to one or two UTF-8 bytes and back, for example E9 to C3 A9 and FC to C3 BC. A
// character with no Latin-1 form becomes ?.
TEST(DriveText, Latin1RoundTripsThroughUtf8) {
    const std::string latin1 = "caf\xE9 \xFC";
    EXPECT_EQ(vandro::sim::latin1ToUtf8(latin1), "caf\xC3\xA9 \xC3\xBC");
    EXPECT_EQ(vandro::sim::utf8ToLatin1("caf\xC3\xA9 \xC3\xBC"), latin1);
    EXPECT_EQ(vandro::sim::utf8ToLatin1("\xE2\x82\xAC"), "?"); // the euro sign is no Latin-1
}

} // namespace

// ---- the room on the drive ----

struct FitCase {
    // free is the drive's room, size the file's current size, position where the write starts,
    // bytes the length asked, and fits the bytes DriveSpace should let through.
    const char* name;
    uint64_t free, size, position, bytes, fits;
};

// The cases work with 4096-byte clusters. A 100-byte file already has one cluster, so a write at
// 100 fills it for free: 4096 - 100 = 3996. An empty file also counts one cluster, so with 8192
// free a write at 10000 may reach three clusters, 12288, and 2288 bytes fit. A write whose start
// lies past all the room writes nothing.
const FitCase fitCases[] = {
    {"OverwritingCostsNothing", 0, 10000, 100, 5000, 5000},
    {"TheLastClusterFillsForFree", 0, 100, 100, 5000, 3996},
    {"EachFreeClusterTakesItsBytes", 8192, 4096, 4096, 10000, 8192},
    {"AnUnfinishedClusterIsNoRoom", 4095, 4096, 4096, 10, 0},
    {"AGapBeforeTheWriteTakesRoomToo", 8192, 0, 10000, 5000, 2288},
    {"AWritePastAllRoomWritesNothing", 4096, 0, 9000, 10, 0},
    {"AWriteThatFitsIsWhole", 1 << 20, 0, 0, 5000, 5000},
};

class DriveRoom : public testing::TestWithParam<FitCase> {};

TEST_P(DriveRoom, AWriteTakesWhatFits) {
    const FitCase& c = GetParam();
    DriveSpace space(c.free);
    EXPECT_EQ(space.fitting(c.size, c.position, c.bytes), c.fits);
    // What fits is exactly what the free room pays for.
    const uint64_t end = c.fits == 0 ? c.size : std::max(c.size, c.position + c.fits);
    // The new end stays size when nothing fits; otherwise it is the write's end unless the file
    // was already longer. In the gap case it is 10000 + 2288 = 12288.
    space.resized(c.size, end);
    // footprint is the room a size takes. 12288 takes three clusters against the empty file's one,
    // a growth of 8192, which is exactly the free room.
    EXPECT_LE(DriveSpace::footprint(end) - DriveSpace::footprint(c.size), c.free);
}

INSTANTIATE_TEST_SUITE_P(Drive, DriveRoom, testing::ValuesIn(fitCases), NamedCase());

// 3 clusters and 100 bytes of room. The first entry takes one cluster, growing its file from 0 to
// 5000 bytes takes a second, and the next entry takes the third, leaving 100.
TEST(DriveRoom, EntriesTakeAClusterAndRemovalsGiveTheirRoomBack) {
    DriveSpace space(3 * DriveSpace::kCluster + 100);
    EXPECT_TRUE(space.takeEntry());
    space.resized(0, 5000); // a second cluster
    EXPECT_EQ(space.free(), DriveSpace::kCluster + 100);
    EXPECT_TRUE(space.takeEntry());
    EXPECT_FALSE(space.takeEntry()) << "100 bytes are no cluster";
    EXPECT_EQ(space.free(), 100u);
    space.resized(5000, 0); // truncated: back to its one cluster
    // removed(0) gives back the empty file's entry cluster, while the second entry keeps its own.
    space.removed(0);
    EXPECT_EQ(space.free(), 2 * DriveSpace::kCluster + 100);
}
