// The C library a portable program expects, checked from inside a module on
// the console's CPU. Built as several modules from this one file: the file
// name says what to do. posix_check runs every table of cases and reports
// "posix: GROUP CASE ok" (or FAIL) on the serial line; the other names each
// end the module one way (exit from a handler, _exit, a signal, assert...).
// The POSIX names, as a desktop compiler shows them without asking.
#define _DEFAULT_SOURCE 1
#undef NDEBUG
#include <assert.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <libintl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "runtime/debug.h"

namespace {

// One table row: name is the CASE word of the report line, and run says whether the case passed.
struct Case {
    const char* name;
    bool (*run)();
};

// Failed cases over all groups; main returns it.
int failures;

void runGroup(const char* group, const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        errno = 0;
        bool ok = cases[i].run();
        debug_printf("posix: %s %s %s\n", group, cases[i].name, ok ? "ok" : "FAIL");
        if (!ok) {
            ++failures;
            debug_printf("posix:   errno %d\n", errno);
        }
    }
}

#define RUN_GROUP(group, cases) runGroup(group, cases, sizeof cases / sizeof cases[0])

// Writes text with no newline; the file counts as made only if writing and closing both succeeded.
bool makeFile(const char* name, const char* text) {
    FILE* f = fopen(name, "wb");
    if (f == nullptr)
        return false;
    bool ok = fputs(text, f) == 0;
    return fclose(f) == 0 && ok;
}

// The module's folder as argv[0] names it, without the last separator.
char moduleFolder[300];

// ---- directories ----
// A folder of our own: posix_dir holds b.txt, a.txt and the folder c.

bool listOf(const char* name, char* out, size_t size, int* folders = nullptr) {
    // Appends each name and a space to out, in readdir order, and counts DT_DIR entries when
    // folders is given.
    DIR* dir = opendir(name);
    if (dir == nullptr)
        return false;
    out[0] = '\0';
    if (folders != nullptr)
        *folders = 0;
    while (struct dirent* entry = readdir(dir)) {
        // Leaves room for the space and the terminator: with size 200 and 10 characters already in
        // out, at most 188 are added, then 1 + 1, filling 200.
        strncat(out, entry->d_name, size - strlen(out) - 2);
        strcat(out, " ");
        if (folders != nullptr && entry->d_type == DT_DIR)
            ++*folders;
        if (entry->d_ino == 0)
            return false;
    }
    return closedir(dir) == 0;
}

bool listsAFolderInOrder() {
    char names[200];
    int folders = 0;
    // b.txt is made before a.txt, so this order is not creation order; the three folders are ".",
    // ".." and "c".
    return listOf("posix_dir", names, sizeof names, &folders) &&
           strcmp(names, ". .. a.txt b.txt c ") == 0 && folders == 3;
}

bool listsAnEmptyFolder() {
    char names[200];
    return listOf("posix_dir/c", names, sizeof names) && strcmp(names, ". .. ") == 0;
}

bool listsThroughDotDotAndSeparators() {
    char names[200];
    // Backslash, slash, ".." and a trailing separator must all resolve back to posix_dir.
    return listOf("posix_dir\\c/../", names, sizeof names) &&
           strcmp(names, ". .. a.txt b.txt c ") == 0;
}

bool listsTheDrive() {
    char names[200];
    // The drive's root lists only GAME, with no "." or "..".
    return listOf("A:\\", names, sizeof names) && strcmp(names, "GAME ") == 0;
}

bool rewindStartsAgain() {
    DIR* dir = opendir("posix_dir");
    if (dir == nullptr)
        return false;
    int first = 0, second = 0;
    while (readdir(dir) != nullptr)
        ++first;
    // Once at the end, readdir keeps returning null until rewinddir.
    bool ended = readdir(dir) == nullptr;
    rewinddir(dir);
    while (readdir(dir) != nullptr)
        ++second;
    closedir(dir);
    // Five entries: ".", "..", a.txt, b.txt and c.
    return first == 5 && second == 5 && ended;
}

// Drops every name starting with a dot, "." and ".." among them.
int notDots(const struct dirent* entry) {
    return entry->d_name[0] != '.';
}

bool scandirSortsAndFilters() {
    struct dirent** list = nullptr;
    // scandir allocates the array and each entry; the caller frees both, as the loop below does.
    int n = scandir("posix_dir", &list, notDots, alphasort);
    bool ok = n == 3 && strcmp(list[0]->d_name, "a.txt") == 0 &&
              strcmp(list[2]->d_name, "c") == 0;
    for (int i = 0; i < n; ++i)
        free(list[i]);
    free(list);
    return ok;
}

bool openingAMissingFolderSaysENOENT() {
    return opendir("posix_none") == nullptr && errno == ENOENT;
}

bool openingAFileSaysENOTDIR() {
    return opendir("posix_dir/a.txt") == nullptr && errno == ENOTDIR;
}

bool aFolderOutsideIsNotListed() {
    return opendir("A:\\GAME\\..\\..") == nullptr && opendir("C:\\") == nullptr;
}

const Case directories[] = {
    {"in-order", listsAFolderInOrder},
    {"empty", listsAnEmptyFolder},
    {"dotdot", listsThroughDotDotAndSeparators},
    {"drive", listsTheDrive},
    {"rewind", rewindStartsAgain},
    {"scandir", scandirSortsAndFilters},
    {"missing", openingAMissingFolderSaysENOENT},
    {"file", openingAFileSaysENOTDIR},
    {"outside", aFolderOutsideIsNotListed},
};

// ---- file status ----

bool statTellsAFileFromAFolder() {
    struct stat file, folder, drive;
    // a.txt holds "apple", so its size is 5; "A:" alone names the drive, which stats as a folder.
    return stat("posix_dir/a.txt", &file) == 0 && S_ISREG(file.st_mode) && file.st_size == 5 &&
           file.st_mtime > 0 && (file.st_mode & S_IRUSR) != 0 &&
           stat("posix_dir/c", &folder) == 0 && S_ISDIR(folder.st_mode) &&
           stat("A:", &drive) == 0 && S_ISDIR(drive.st_mode) && file.st_ino != folder.st_ino;
}

bool lstatIsStat() {
    struct stat a, b;
    return lstat("posix_dir/b.txt", &a) == 0 && stat("posix_dir/b.txt", &b) == 0 &&
           a.st_size == b.st_size && S_ISREG(a.st_mode) && !S_ISLNK(a.st_mode);
}

bool statOfMissingSaysENOENT() {
    struct stat info;
    return stat("posix_none", &info) == -1 && errno == ENOENT;
}

// One game read every text file as empty: fstat of fileno failed.
bool fstatOfFilenoGivesTheSize() {
    FILE* f = fopen("posix_dir/a.txt", "r");
    if (f == nullptr)
        return false;
    struct stat info;
    int fd = fileno(f);
    // Descriptors 0 to 2 are the standard streams, so a file's must be above them; reading 'a'
    // with ftell 1 after fstat shows the stream kept its place.
    bool ok = fd > 2 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 5 &&
              info.st_mtime > 0 && fgetc(f) == 'a' && ftell(f) == 1;
    fclose(f);
    return ok;
}

bool descriptorOfAStreamReadsWritesAndSeeks() {
    FILE* f = fopen("posix_dir/rw.bin", "w+");
    if (f == nullptr)
        return false;
    int fd = fileno(f);
    char back[8] = {};
    // back is zeroed, so the four bytes read from position 1 compare as the string "ello".
    bool ok = fd > 2 && fileno(f) == fd && write(fd, "hello", 5) == 5 &&
              lseek(fd, 1, SEEK_SET) == 1 && read(fd, back, 4) == 4 &&
              strcmp(back, "ello") == 0;
    // Closing the descriptor leaves the stream to fclose.
    ok = ok && close(fd) == 0 && read(fd, back, 1) == -1 && errno == EBADF &&
         fseek(f, 0, SEEK_SET) == 0 && fgetc(f) == 'h';
    fclose(f);
    remove("posix_dir/rw.bin");
    return ok;
}

bool standardStreamsAreZeroOneTwo() {
    struct stat info;
    char byte;
    // stdout stats as a character device, stdin reads zero bytes, and stderr cannot seek (ESPIPE).
    return fileno(stdin) == 0 && fileno(stdout) == 1 && fileno(stderr) == 2 &&
           fstat(1, &info) == 0 && S_ISCHR(info.st_mode) && read(0, &byte, 1) == 0 &&
           lseek(2, 0, SEEK_SET) == -1 && errno == ESPIPE;
}

bool openDescriptorsStartAtThree() {
    int fd = open("posix_dir/a.txt", O_RDONLY);
    bool ok = fd >= 3;
    close(fd);
    return ok;
}

// A failing mkdir reported ENOSYS (or nothing) instead of why.
bool mkdirSaysWhy() {
    bool exists = mkdir("posix_dir/c", 0755) == -1 && errno == EEXIST;
    // Reset between calls so each errno checked is that call's own.
    errno = 0;
    bool missing = mkdir("posix_none/x", 0755) == -1 && errno == ENOENT;
    errno = 0;
    bool underFile = mkdir("posix_dir/a.txt/x", 0755) == -1 && errno == ENOTDIR;
    return exists && missing && underFile;
}

bool rmdirSaysWhy() {
    // posix_dir still holds its files, so ENOTEMPTY; the last check makes and removes a folder and
    // finds it gone.
    bool full = rmdir("posix_dir") == -1 && errno == ENOTEMPTY;
    errno = 0;
    bool file = rmdir("posix_dir/a.txt") == -1 && errno == ENOTDIR;
    errno = 0;
    bool missing = rmdir("posix_none") == -1 && errno == ENOENT;
    struct stat info;
    bool removed = mkdir("posix_dir/gone", 0755) == 0 && rmdir("posix_dir/gone") == 0 &&
                   stat("posix_dir/gone", &info) == -1;
    return full && file && missing && removed;
}

bool permissionsAreAcceptedAndChangeNothing() {
    // umask returns the previous mask: setting 077, then restoring first, must give 077 back.
    mode_t first = umask(077);
    mode_t second = umask(first);
    struct stat info;
    // chmod is accepted but changes nothing: after 0400 the owner's write bit is still set.
    return second == 077 && chmod("posix_dir/a.txt", 0400) == 0 &&
           stat("posix_dir/a.txt", &info) == 0 && (info.st_mode & S_IWUSR) != 0 &&
           chmod("posix_none", 0400) == -1 && errno == ENOENT;
}

bool currentFolderMovesInsideTheDrive() {
    char start[300], inside[300], small[4];
    // The current folder starts as the module's own, the folder main cut from argv[0].
    if (getcwd(start, sizeof start) == nullptr || strcmp(start, moduleFolder) != 0)
        return false;
    // The last 9 characters of the new path must be "posix_dir".
    bool moved = chdir("posix_dir") == 0 && getcwd(inside, sizeof inside) != nullptr &&
                 strlen(inside) > strlen(start) &&
                 strcmp(inside + strlen(inside) - 9, "posix_dir") == 0;
    struct stat info;
    // After chdir, a relative name resolves inside posix_dir.
    bool relative = stat("a.txt", &info) == 0 && info.st_size == 5;
    // A 4-byte buffer is too small for the path: getcwd gives null with ERANGE.
    bool errors = chdir("nowhere") == -1 && errno == ENOENT && chdir("a.txt") == -1 &&
                  errno == ENOTDIR && getcwd(small, sizeof small) == nullptr && errno == ERANGE;
    bool back = chdir("..") == 0 && getcwd(inside, sizeof inside) != nullptr &&
                strcmp(inside, start) == 0;
    // With null and 0, getcwd allocates the string; the caller frees it.
    char* allocated = getcwd(nullptr, 0);
    bool owned = allocated != nullptr && strcmp(allocated, start) == 0;
    free(allocated);
    return moved && relative && errors && back && owned;
}

const Case status[] = {
    {"stat", statTellsAFileFromAFolder},
    {"lstat", lstatIsStat},
    {"missing", statOfMissingSaysENOENT},
    {"fstat-fileno", fstatOfFilenoGivesTheSize},
    {"fileno-descriptor", descriptorOfAStreamReadsWritesAndSeeks},
    {"standard-descriptors", standardStreamsAreZeroOneTwo},
    {"open-from-three", openDescriptorsStartAtThree},
    {"mkdir-errno", mkdirSaysWhy},
    {"rmdir", rmdirSaysWhy},
    {"permissions", permissionsAreAcceptedAndChangeNothing},
    {"cwd", currentFolderMovesInsideTheDrive},
};

// ---- stdio modes ----

struct ModeCase {
    const char* mode;
    bool opens;
    int access; // O_RDONLY, O_WRONLY or O_RDWR, with O_APPEND
};

// The file exists whenever a mode is tried, so "wx" and "ax" must refuse it; "re" opens read-only,
// and "" and "q" are rejected.
const ModeCase modeCases[] = {
    {"r", true, O_RDONLY},      {"rb", true, O_RDONLY},
    {"rt", true, O_RDONLY},     {"r+", true, O_RDWR},
    {"rb+", true, O_RDWR},      {"r+b", true, O_RDWR},
    {"rt+", true, O_RDWR},      {"w", true, O_WRONLY},
    {"wt", true, O_WRONLY},     {"w+", true, O_RDWR},
    {"a", true, O_WRONLY | O_APPEND}, {"at+", true, O_RDWR | O_APPEND},
    {"re", true, O_RDONLY},     {"wx", false, 0},
    {"ax", false, 0},           {"", false, 0},
    {"q", false, 0},
};

bool everyModeOfCAndPosix() {
    bool ok = true;
    for (const ModeCase& c : modeCases) {
        // Recreated before every mode, so a "w" truncation cannot affect the next row.
        makeFile("posix_dir/mode.txt", "mode");
        FILE* f = fopen("posix_dir/mode.txt", c.mode);
        bool opened = f != nullptr;
        // Keeps only the access mode and O_APPEND from the descriptor's flags; any mismatch is
        // printed in hex.
        int access = opened ? fcntl(fileno(f), F_GETFL) & (O_ACCMODE | O_APPEND) : 0;
        if (opened != c.opens || (opened && access != c.access)) {
            debug_printf("posix:   mode \"%s\" opened %d access %x\n", c.mode, opened, access);
            ok = false;
        }
        if (f != nullptr)
            fclose(f);
    }
    return ok;
}

// One game quit with "unable to open act file": "rt" was refused.
bool textModeReads() {
    FILE* f = fopen("posix_dir/a.txt", "rt");
    char line[8] = {};
    // The file has no newline, so fgets returns all of "apple" with its terminator in 8 bytes.
    bool ok = f != nullptr && fgets(line, sizeof line, f) != nullptr && strcmp(line, "apple") == 0;
    if (f != nullptr)
        fclose(f);
    return ok;
}

bool exclusiveCreatesOnlyANewFile() {
    // Removed first so the first "wx" meets no file.
    remove("posix_dir/new.txt");
    FILE* made = fopen("posix_dir/new.txt", "wx");
    bool created = made != nullptr && fputs("new", made) == 0;
    if (made != nullptr)
        fclose(made);
    errno = 0;
    bool refused = fopen("posix_dir/new.txt", "wx") == nullptr && errno == EEXIST;
    remove("posix_dir/new.txt");
    return created && refused;
}

bool openingSaysWhy() {
    bool missing = fopen("posix_none.txt", "r") == nullptr && errno == ENOENT;
    errno = 0;
    // A folder opened as a file is EISDIR; the unknown mode "k" is EINVAL.
    bool folder = fopen("posix_dir/c", "r") == nullptr && errno == EISDIR;
    errno = 0;
    bool bad = fopen("posix_dir/a.txt", "k") == nullptr && errno == EINVAL;
    return missing && folder && bad;
}

bool ungetcGivesTheByteBack() {
    FILE* f = fopen("posix_dir/a.txt", "r");
    if (f == nullptr)
        return false;
    // Pushing 'X' back after reading 'a' moves the position back to 0; a second pushback in a row
    // is refused, then 'X' and 'p' are read in that order.
    bool ok = fgetc(f) == 'a' && ungetc('X', f) == 'X' && ftell(f) == 0 &&
              ungetc('Y', f) == EOF && fgetc(f) == 'X' && fgetc(f) == 'p' && ungetc('p', f) == 'p';
    char rest[8] = {};
    // The pushed 'p' comes first, so fread returns "pple", four bytes; ungetc of EOF itself is
    // refused.
    ok = ok && fread(rest, 1, sizeof rest, f) == 4 && strcmp(rest, "ple") != 0 &&
         memcmp(rest, "pple", 4) == 0 && ungetc(EOF, f) == EOF;
    fclose(f);
    int a = 0;
    // "12 34" is read through a memory stream: %d takes 12 and leaves the space as the next
    // character.
    FILE* m = fmemopen(const_cast<char*>("12 34"), 5, "r");
    ok = ok && m != nullptr && fscanf(m, "%d", &a) == 1 && a == 12 && fgetc(m) == ' ';
    if (m != nullptr)
        fclose(m);
    return ok;
}

const Case modes[] = {
    {"table", everyModeOfCAndPosix},
    {"text-mode", textModeReads},
    {"exclusive", exclusiveCreatesOnlyANewFile},
    {"errno", openingSaysWhy},
    {"ungetc", ungetcGivesTheByteBack},
};

// ---- users, environment, system ----

bool homeIsTheModulesFolder() {
    const char* home = getenv("HOME");
    // HOME is the module's folder, as cut from argv[0] in main.
    return home != nullptr && strcmp(home, moduleFolder) == 0;
}

bool oneUser() {
    // Both lookups must return the same record, the only user; root and the next uid are unknown.
    struct passwd* byName = getpwnam(getenv("USER"));
    struct passwd* byId = getpwuid(getuid());
    return byName != nullptr && byName == byId && strcmp(byName->pw_dir, moduleFolder) == 0 &&
           byName->pw_uid == getuid() && getuid() == geteuid() && getgid() == getegid() &&
           byName->pw_gid == getgid() && getpwnam("root") == nullptr &&
           getpwuid(getuid() + 1) == nullptr;
}

// A program that drops privileges to its own user goes on; any other
// identity is refused.
bool identityChangesOnlyToTheUser() {
    errno = 0;
    // Setting each id to its current value is allowed; uid or gid 0 is EPERM.
    bool own = setuid(getuid()) == 0 && seteuid(geteuid()) == 0 && setgid(getgid()) == 0 &&
               setegid(getegid()) == 0;
    bool root = setuid(0) == -1 && errno == EPERM;
    errno = 0;
    return own && root && setgid(0) == -1 && errno == EPERM;
}

bool environmentChanges() {
    char text[] = "POSIX_PUT=put";
    // A zero overwrite flag keeps the existing "1"; a 1 replaces it.
    bool set = setenv("POSIX_A", "1", 1) == 0 && strcmp(getenv("POSIX_A"), "1") == 0 &&
               setenv("POSIX_A", "2", 0) == 0 && strcmp(getenv("POSIX_A"), "1") == 0 &&
               setenv("POSIX_A", "3", 1) == 0 && strcmp(getenv("POSIX_A"), "3") == 0;
    bool unset = unsetenv("POSIX_A") == 0 && getenv("POSIX_A") == nullptr;
    bool put = putenv(text) == 0 && strcmp(getenv("POSIX_PUT"), "put") == 0;
    bool home = setenv("HOME", "A:\\GAME\\posix_dir", 1) == 0 &&
                strcmp(getenv("HOME"), "A:\\GAME\\posix_dir") == 0 &&
                unsetenv("HOME") == 0 && getenv("HOME") == nullptr;
    // A name containing '=' is refused.
    return set && unset && put && home && setenv("BAD=NAME", "x", 1) == -1;
}

bool systemNames() {
    struct utsname name;
    char host[32];
    char tiny[2];
    // gethostname must match uname's nodename and fail when the name does not fit in 2 bytes.
    return uname(&name) == 0 && strcmp(name.sysname, "Vandro") == 0 && name.machine[0] != '\0' &&
           gethostname(host, sizeof host) == 0 && strcmp(host, name.nodename) == 0 &&
           gethostname(tiny, sizeof tiny) == -1 && getpid() > 0;
}

bool gettextAnswersTheKey() {
    const char* hello = "Hello";
    // With no catalogue, gettext returns its argument, the very pointer; ngettext picks the
    // singular for 1 and the plural for 3; textdomain(nullptr) reports the current domain.
    return gettext(hello) == hello && strcmp(dgettext("game", "Bye"), "Bye") == 0 &&
           strcmp(ngettext("%d ball", "%d balls", 1), "%d ball") == 0 &&
           strcmp(ngettext("%d ball", "%d balls", 3), "%d balls") == 0 &&
           strcmp(textdomain("tromble"), "tromble") == 0 &&
           strcmp(textdomain(nullptr), "tromble") == 0 &&
           bindtextdomain("tromble", "locale") != nullptr;
}

const Case users[] = {
    {"home", homeIsTheModulesFolder},  {"user", oneUser},
    {"identity", identityChangesOnlyToTheUser},
    {"environment", environmentChanges}, {"system", systemNames},
    {"gettext", gettextAnswersTheKey},
};

// ---- signals ----

volatile int caught[NSIG];

// Only counts into the volatile caught table; the cases that install it zero their entry first.
void count(int sig) {
    ++caught[sig];
}

bool raiseRunsTheHandler() {
    caught[SIGUSR1] = 0;
    // signal returns the previous handler: SIG_DFL here, then count when the default is put back.
    _sig_func_ptr before = signal(SIGUSR1, count);
    // Each raise runs the handler before returning, so two raises give 2.
    bool ok = before == SIG_DFL && raise(SIGUSR1) == 0 && raise(SIGUSR1) == 0 &&
              caught[SIGUSR1] == 2 && signal(SIGUSR1, SIG_DFL) == count;
    return ok;
}

bool killOfTheModuleItself() {
    caught[SIGUSR2] = 0;
    signal(SIGUSR2, count);
    // kill on the module's own pid and on 0 both deliver; signal 0 only tests the pid; a pid 100
    // higher names no process (ESRCH).
    bool ok = kill(getpid(), SIGUSR2) == 0 && kill(0, SIGUSR2) == 0 && caught[SIGUSR2] == 2 &&
              kill(getpid(), 0) == 0 && kill(getpid() + 100, SIGUSR2) == -1 && errno == ESRCH;
    signal(SIGUSR2, SIG_DFL);
    return ok;
}

bool ignoredSignalsDoNothing() {
    signal(SIGTERM, SIG_IGN);
    // An ignored SIGTERM does not end the module; SIGCHLD is raised with its default disposition.
    bool ok = raise(SIGTERM) == 0 && raise(SIGCHLD) == 0;
    signal(SIGTERM, SIG_DFL);
    return ok;
}

bool blockedSignalsWait() {
    caught[SIGUSR1] = 0;
    signal(SIGUSR1, count);
    sigset_t set, old, pending;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    // While blocked, the raised signal waits as pending without running the handler; restoring the
    // old mask delivers it before sigprocmask returns, so the count is 1 and nothing is pending.
    bool ok = sigprocmask(SIG_BLOCK, &set, &old) == 0 && raise(SIGUSR1) == 0 &&
              caught[SIGUSR1] == 0 && sigpending(&pending) == 0 &&
              sigismember(&pending, SIGUSR1) && sigprocmask(SIG_SETMASK, &old, nullptr) == 0 &&
              caught[SIGUSR1] == 1 && sigpending(&pending) == 0 && !sigismember(&pending, SIGUSR1);
    signal(SIGUSR1, SIG_DFL);
    return ok;
}

// Current and greatest nesting of the handlers below.
int depth, deepest;

// Raises its own signal and SIGUSR2 from inside: both must wait for it to return.
void raisesFromInside(int sig) {
    ++caught[sig];
    deepest = ++depth > deepest ? depth : deepest;
    // Only the first entry raises; the second, with caught at 2, just returns.
    if (caught[sig] == 1) {
        raise(sig);
        raise(SIGUSR2);
    }
    --depth;
}

void countInside(int sig) {
    ++caught[sig];
    deepest = ++depth > deepest ? depth : deepest;
    --depth;
}

bool sigactionHoldsWhatItMasks() {
    caught[SIGUSR1] = caught[SIGUSR2] = 0;
    depth = deepest = 0;
    struct sigaction action = {}, old = {}, now = {};
    action.sa_handler = raisesFromInside;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGUSR2);
    struct sigaction other = {};
    other.sa_handler = countInside;
    // raisesFromInside blocks its own signal and, through sa_mask, SIGUSR2, so both raises inside
    // wait until it returns: SIGUSR1 runs twice, SIGUSR2 once, and deepest stays 1.
    bool ok = sigaction(SIGUSR1, &action, &old) == 0 && old.sa_handler == SIG_DFL &&
              sigaction(SIGUSR2, &other, nullptr) == 0 && raise(SIGUSR1) == 0 &&
              caught[SIGUSR1] == 2 && caught[SIGUSR2] == 1 && deepest == 1 &&
              sigaction(SIGUSR1, nullptr, &now) == 0 && now.sa_handler == raisesFromInside;
    signal(SIGUSR1, SIG_DFL);
    signal(SIGUSR2, SIG_DFL);
    return ok;
}

bool resetHandRunsOnce() {
    caught[SIGUSR1] = 0;
    struct sigaction once = {}, now = {};
    once.sa_handler = count;
    once.sa_flags = SA_RESETHAND;
    // After one delivery the handler is back to SIG_DFL.
    return sigaction(SIGUSR1, &once, nullptr) == 0 && raise(SIGUSR1) == 0 &&
           sigaction(SIGUSR1, nullptr, &now) == 0 && now.sa_handler == SIG_DFL &&
           caught[SIGUSR1] == 1;
}

bool fixedSignalsCannotBeCaught() {
    sigset_t all, mask;
    sigfillset(&all);
    // SIGKILL and SIGSTOP take no handler (EINVAL); blocking every signal still leaves SIGKILL out
    // of the mask while SIGINT goes in.
    bool ok = signal(SIGKILL, count) == SIG_ERR && errno == EINVAL &&
              signal(SIGSTOP, SIG_IGN) == SIG_ERR && sigprocmask(SIG_BLOCK, &all, nullptr) == 0 &&
              sigprocmask(SIG_SETMASK, nullptr, &mask) == 0 && !sigismember(&mask, SIGKILL) &&
              sigismember(&mask, SIGINT);
    sigemptyset(&all);
    // Clears the mask so later code is not left with every signal blocked.
    sigprocmask(SIG_SETMASK, &all, nullptr);
    sigdelset(&mask, SIGINT);
    return ok && !sigismember(&mask, SIGINT) && raise(NSIG) == -1 && errno == EINVAL;
}

const Case signals[] = {
    {"raise", raiseRunsTheHandler},
    {"kill", killOfTheModuleItself},
    {"ignore", ignoredSignalsDoNothing},
    {"block", blockedSignalsWait},
    {"sigaction-mask", sigactionHoldsWhatItMasks},
    {"sigaction-reset", resetHandRunsOnce},
    {"fixed", fixedSignalsCannotBeCaught},
};

// ---- the endings, one module each ----

void handlerLast() {
    // Registered first, so it runs last: atexit handlers run in reverse order of registration.
    debug_printf("posix: atexit last\n");
}

void handlerThatExits() {
    debug_printf("posix: atexit exits\n");
    exit(9);
}

// Registered last, so it runs first.
void handlerFirst() {
    debug_printf("posix: atexit first\n");
}

void exitFromASignalHandler(int sig) {
    debug_printf("posix: handler %d\n", sig);
    // Ends the module with status 6 from inside the SIGINT handler.
    exit(6);
}

void abortHandler(int sig) {
    // Only prints and returns; abort still ends the module afterwards, since abort never returns.
    debug_printf("posix: abort handler %d\n", sig);
}

// Static object whose destructor prints at normal exit; _exit skips it, as it skips atexit
// handlers.
struct Destroyed {
    ~Destroyed() { debug_printf("posix: destructor\n"); }
};
Destroyed destroyed;

// Something for the runtime to give back, and a reason for the heap to be checked.
void* held[20];

// Twenty 64-byte blocks that are never freed, left for the runtime to give back at the end.
void holdMemory() {
    for (void*& block : held)
        block = malloc(64);
}

// Picks the ending from the module's name; its result becomes main's return value, 100 for a name
// with no ending.
int ending(const char* name) {
    atexit(handlerLast);
    holdMemory();
    if (strstr(name, "posix_exit_handler") != nullptr) {
        atexit(handlerThatExits);
        atexit(handlerFirst);
        return 2; // exit(9) from a handler wins; the rest still run
    }
    // _exit(4) leaves at once, without atexit handlers or the destructor.
    if (strstr(name, "posix_exit_quick") != nullptr)
        _exit(4);
    if (strstr(name, "posix_exit_signal") != nullptr) {
        signal(SIGINT, exitFromASignalHandler);
        raise(SIGINT);
        return 1;
    }
    if (strstr(name, "posix_signal_term") != nullptr) {
        // The default action of SIGTERM ends the module; return 1 is reached only if it does not.
        raise(SIGTERM);
        return 1;
    }
    if (strstr(name, "posix_signal_abort") != nullptr) {
        raise(SIGABRT);
        return 1;
    }
    if (strstr(name, "posix_assert") != nullptr) {
        signal(SIGABRT, abortHandler);
        // 2 + 1 is not 4, so the assert fails; NDEBUG was undefined at the top, so it is checked.
        int balls = 2;
        assert(balls + 1 == 4);
        return 1;
    }
    return 100;
}

} // namespace

int main(int argc, char** argv) {
    (void)argc;
    const char* name = argv[0];
    const char* last = strrchr(name, '\\');
    // The folder is argv[0] up to its last backslash, e.g. "A:\GAME\posix_check" gives "A:\GAME";
    // without a backslash it is empty.
    size_t length = last != nullptr ? static_cast<size_t>(last - name) : 0;
    memcpy(moduleFolder, name, length);
    moduleFolder[length] = '\0';
    // Every name without posix_check is one of the ending modules.
    if (strstr(name, "posix_check") == nullptr)
        return ending(name);

    mkdir("posix_dir", 0755);
    // b.txt first, so the in-order listing cannot pass by following creation order.
    makeFile("posix_dir/b.txt", "bread");
    makeFile("posix_dir/a.txt", "apple");
    mkdir("posix_dir/c", 0755);
    // Order matters: directories runs before modes adds mode.txt, which would change its listings.
    RUN_GROUP("directories", directories);
    RUN_GROUP("status", status);
    RUN_GROUP("modes", modes);
    RUN_GROUP("users", users);
    RUN_GROUP("signals", signals);
    remove("posix_dir/a.txt");
    remove("posix_dir/b.txt");
    remove("posix_dir/mode.txt");
    rmdir("posix_dir/c");
    rmdir("posix_dir");
    struct stat info;
    // Reports whether posix_dir is gone, which fails if any case left a file inside it.
    debug_printf("posix: cleaned %s\n", stat("posix_dir", &info) == -1 ? "yes" : "no");
    return failures;
}
