// The rest of what desktop programs call from the C library: what the
// console can give works as POSIX describes ("provided"), what it cannot
// fails as a system without the facility fails ("refused"), each call with
// its result and errno.
#define _GNU_SOURCE 1
#include "desktop_check.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <ifaddrs.h>
#include <mntent.h>
#include <mqueue.h>
#include <netdb.h>
#include <net/if.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <search.h>
#include <shadow.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/io.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>
#include <sys/timeb.h>
#include <sys/timerfd.h>
#include <sys/vfs.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>
#include <wchar.h>

namespace {

// The scratch file every case shares: runMoreAbsent creates it before any case runs and removes it
// after the last one, and the provided cases rewrite its contents one after another.
const char kFile[] = "desktop_dir/more.txt";
// Never created, so each *_missing case expects ENOENT from it.
const char kMissing[] = "desktop_dir/missing.txt";
// Read by the lambdas at call time rather than when the table is built, so runMoreAbsent must open
// it before walking kRefused or kProvided; until then it is -1.
int openFile = -1;
// A descriptor number the cases expect to be closed, so every *_closed call expects EBADF.
constexpr int kClosed = 57;

// ---- calls that fail: the result and errno of each ----

struct Refused {
    const char* name;
    // Only captureless lambdas convert to this pointer, which is why the cases can reach openFile
    // and the paths only as globals.
    long (*call)();
    // Calls that return a pointer are folded to 0 or 1 with != nullptr, so an expected 0 means a
    // null pointer.
    long result;
    int error;
};

// Each entry pairs a call with the exact result and errno it must produce.
const Refused kRefused[] = {
    {"link", [] { return long(link(kFile, "desktop_dir/second.txt")); }, -1, EPERM},
    {"link_missing", [] { return long(link(kMissing, "desktop_dir/second.txt")); }, -1, ENOENT},
    {"linkat", [] { return long(linkat(AT_FDCWD, kFile, AT_FDCWD, "desktop_dir/s", 0)); }, -1, EPERM},
    {"symlink", [] { return long(symlink(kFile, "desktop_dir/s")); }, -1, EPERM},
    {"mkfifo", [] { return long(mkfifo("desktop_dir/fifo", 0600)); }, -1, EPERM},
    {"mknod", [] { return long(mknod("desktop_dir/node", S_IFCHR | 0600, 0)); }, -1, EPERM},
    {"chown", [] { return long(chown(kFile, 0, 0)); }, -1, EPERM},
    {"chown_missing", [] { return long(chown(kMissing, 0, 0)); }, -1, ENOENT},
    {"fchown", [] { return long(fchown(openFile, 0, 0)); }, -1, EPERM},
    {"fchown_closed", [] { return long(fchown(kClosed, 0, 0)); }, -1, EBADF},
    {"chroot", [] { return long(chroot("desktop_dir")); }, -1, EPERM},
    {"utime", [] { return long(utime(kFile, nullptr)); }, -1, EPERM},
    {"utime_missing", [] { return long(utime(kMissing, nullptr)); }, -1, ENOENT},
    {"utimes", [] { return long(utimes(kFile, nullptr)); }, -1, EPERM},
    {"futimens_closed", [] { return long(futimens(kClosed, nullptr)); }, -1, EBADF},
    {"epoll_create", [] { return long(epoll_create(4)); }, -1, ENOSYS},
    {"epoll_create_size", [] { return long(epoll_create(0)); }, -1, EINVAL},
    {"epoll_create1", [] { return long(epoll_create1(0)); }, -1, ENOSYS},
    {"epoll_ctl_closed", [] { return long(epoll_ctl(kClosed, EPOLL_CTL_ADD, 0, nullptr)); }, -1, EBADF},
    {"epoll_wait_file", [] {
         struct epoll_event e;
         return long(epoll_wait(openFile, &e, 1, 0));
     }, -1, EINVAL},
    {"eventfd", [] { return long(eventfd(0, 0)); }, -1, ENOSYS},
    {"eventfd_write_closed", [] { return long(eventfd_write(kClosed, 1)); }, -1, EBADF},
    {"timerfd_create", [] { return long(timerfd_create(0, 0)); }, -1, ENOSYS},
    {"mq_open", [] { return long(mq_open("/queue", O_RDWR | O_CREAT, 0600, nullptr)); }, -1, ENOSYS},
    {"mq_send", [] { return long(mq_send(3, "x", 1, 0)); }, -1, EBADF},
    {"mq_receive", [] {
         char b[8];
         return long(mq_receive(3, b, sizeof b, nullptr));
     }, -1, EBADF},
    {"getifaddrs", [] {
         struct ifaddrs* list;
         return long(getifaddrs(&list));
     }, -1, ENOSYS},
    {"if_nametoindex", [] { return long(if_nametoindex("eth0")); }, 0, ENODEV},
    {"if_indextoname", [] {
         char name[IF_NAMESIZE];
         return long(if_indextoname(1, name) != nullptr);
     }, 0, ENXIO},
    {"setmntent", [] { return long(setmntent(MOUNTED, "r") != nullptr); }, 0, ENOENT},
    {"getspnam", [] { return long(getspnam("player") != nullptr); }, 0, ENOENT},
    {"syscall", [] { return syscall(20); }, -1, ENOSYS},
    {"iopl", [] { return long(iopl(3)); }, -1, ENOSYS},
    {"ioperm", [] { return long(ioperm(0x60, 1, 1)); }, -1, ENOSYS},
    {"recvmmsg_file", [] { return long(recvmmsg(openFile, nullptr, 0, 0, nullptr)); }, -1, ENOTSOCK},
    {"recvmmsg_closed", [] { return long(recvmmsg(kClosed, nullptr, 0, 0, nullptr)); }, -1, EBADF},
    {"setgroups", [] {
         gid_t g = 0;
         return long(setgroups(1, &g));
     }, -1, EPERM},
    {"initgroups", [] { return long(initgroups("player", 0)); }, -1, EPERM},
    {"setreuid_root", [] { return long(setreuid(0, 0)); }, -1, EPERM},
    {"setresgid_root", [] { return long(setresgid(-1, 0, -1)); }, -1, EPERM},
    {"nice_lower", [] { return long(nice(5)); }, -1, EPERM},
    {"setpriority_raise", [] { return long(setpriority(PRIO_PROCESS, 0, -5)); }, -1, EACCES},
    {"setrlimit_raise", [] {
         // The first setrlimit sets soft 10 and hard 20 and its result is ignored; raising the
         // hard limit from 20 to 30 is then expected to fail with EPERM.
         struct rlimit l = {10, 20};
         setrlimit(RLIMIT_CORE, &l);
         l.rlim_max = 30;
         return long(setrlimit(RLIMIT_CORE, &l));
     }, -1, EPERM},
    {"setrlimit_inverted", [] {
         // A soft limit of 20 above a hard limit of 10 is the EINVAL case, whatever the current
         // limits are.
         struct rlimit l = {20, 10};
         return long(setrlimit(RLIMIT_NOFILE, &l));
     }, -1, EINVAL},
    {"statvfs", [] {
         struct statvfs s;
         return long(statvfs(kFile, &s));
     }, -1, ENOSYS},
    {"statvfs_missing", [] {
         struct statvfs s;
         return long(statvfs(kMissing, &s));
     }, -1, ENOENT},
    {"fstatfs_closed", [] {
         struct statfs s;
         return long(fstatfs(kClosed, &s));
     }, -1, EBADF},
    {"fdopendir_file", [] { return long(fdopendir(openFile) != nullptr); }, 0, ENOTDIR},
    {"fdopendir_closed", [] { return long(fdopendir(kClosed) != nullptr); }, 0, EBADF},
    {"fstatat_file_relative", [] {
         // A relative path with a descriptor that names a regular file, not a folder, is expected
         // to give ENOTDIR.
         struct stat s;
         return long(fstatat(openFile, "more.txt", &s, 0));
     }, -1, ENOTDIR},
    {"tempnam", [] { return long(tempnam(nullptr, "x") != nullptr); }, 0, ENOSYS},
    {"truncate_missing", [] { return long(truncate(kMissing, 0)); }, -1, ENOENT},
    {"pread_negative", [] {
         char b[4];
         return long(pread(openFile, b, sizeof b, -1));
     }, -1, EINVAL},
    {"pathconf_missing", [] { return pathconf(kMissing, _PC_NAME_MAX); }, -1, ENOENT},
    {"pathconf_unknown", [] { return pathconf(kFile, 12345); }, -1, EINVAL},
    {"sched_setscheduler_fifo", [] {
         struct sched_param p = {1};
         return long(sched_setscheduler(0, SCHED_FIFO, &p));
     }, -1, EPERM},
    {"sched_setaffinity_no_cpu0", [] {
         // The set holds CPU 1 alone, without CPU 0, and the call is expected to reject it with
         // EINVAL.
         cpu_set_t set;
         CPU_ZERO(&set);
         CPU_SET(1, &set);
         return long(sched_setaffinity(0, sizeof set, &set));
     }, -1, EINVAL},
    {"sched_get_priority_bad", [] { return long(sched_get_priority_max(77)); }, -1, EINVAL},
};

bool runRefused(const Refused& f) {
    // Cleared first so a call that never sets errno shows 0 rather than a value left by an earlier
    // case.
    errno = 0;
    long result = f.call();
    // Captured at once, before snprintf and strerror run and could change errno.
    int error = errno;
    // Both must match: a -1 carrying the wrong errno still fails the case.
    if (result == f.result && error == f.error)
        return true;
    char text[80];
    // The note carries the result, the errno number and its strerror text, cut to fit 80 bytes.
    snprintf(text, sizeof text, "result %ld errno %d (%s)", result, error, strerror(error));
    desktopNote("refused", f.name, text);
    return false;
}

// ---- what works: each case checks what it returns ----

struct Check {
    const char* name;
    bool (*run)();
};

// Lines of every kind: empty, long (past any first buffer), and a last one
// without its newline.
bool getlineReadsEveryLine() {
    // Written as "one\n\n", then 300 'x' and a newline, then "last" with no newline, so the
    // expected lengths are 4, 1, 301, 4 and -1 at the end.
    FILE* f = fopen(kFile, "w");
    if (f == nullptr)
        return false;
    char longLine[301];
    memset(longLine, 'x', 300);
    longLine[300] = '\0';
    fprintf(f, "one\n\n%s\nlast", longLine);
    fclose(f);
    f = fopen(kFile, "r");
    char* line = nullptr;
    size_t size = 0;
    const long expected[] = {4, 1, 301, 4, -1};
    bool ok = f != nullptr;
    // The && skips every later read once one fails, and it also keeps getline from ever seeing a
    // null stream.
    for (long want : expected)
        ok = ok && getline(&line, &size, f) == want;
    // The 301-byte line plus its terminator needs at least 302 bytes, and the buffer must still
    // hold "last" after the read that returned -1.
    ok = ok && strcmp(line, "last") == 0 && size >= 302;
    if (f != nullptr)
        fclose(f);
    free(line);
    return ok;
}

bool getdelimSplitsOnItsByte() {
    // Seven bytes with no terminator, opened read-only, so the const_cast never leads to a write.
    // The fields come back as "a," (2), "bb," (3), "," (1) and "c" (1, with no delimiter), then
    // -1.
    FILE* f = fmemopen(const_cast<char*>("a,bb,,c"), 7, "r");
    char* field = nullptr;
    size_t size = 0;
    bool ok = getdelim(&field, &size, ',', f) == 2 && strcmp(field, "a,") == 0 &&
              getdelim(&field, &size, ',', f) == 3 && getdelim(&field, &size, ',', f) == 1 &&
              getdelim(&field, &size, ',', f) == 1 && strcmp(field, "c") == 0 &&
              getdelim(&field, &size, ',', f) == -1;
    fclose(f);
    free(field);
    // A null line pointer is expected to fail with -1 and EINVAL.
    return ok && getline(nullptr, &size, stdin) == -1 && errno == EINVAL;
}

bool unlockedStreamsWrite() {
    FILE* f = fopen(kFile, "w");
    flockfile(f);
    fputc_unlocked('a', f);
    putc_unlocked('b', f);
    fputs_unlocked("cd", f);
    fwrite_unlocked("ef", 1, 2, f);
    // The owner's lock is recursive, so this succeeds and raises the lock count to two; that is
    // why funlockfile is called twice below.
    bool ok = ftrylockfile(f) == 0; // the owner takes it again
    funlockfile(f);
    funlockfile(f);
    fclose(f);
    char text[8] = {};
    f = fopen(kFile, "r");
    fread(text, 1, sizeof text - 1, f);
    fclose(f);
    return ok && strcmp(text, "abcdef") == 0;
}

bool getwReadsWhatPutwWrote() {
    FILE* f = fopen(kFile, "w+");
    // putw writes the int's bytes, not text; -2 differs from EOF (-1), so a read of -2 cannot be
    // taken for the end.
    putw(0x12345678, f);
    putw(-2, f);
    rewind(f);
    bool ok = getw(f) == 0x12345678 && getw(f) == -2 && getw(f) == EOF && feof(f);
    fclose(f);
    return ok;
}

bool streamsAreByteOriented() {
    // A query of 0 reports the orientation without setting it; a negative result from the request
    // for wide shows the byte orientation already fixed stays.
    return fwide(stdout, 0) < 0 && fwide(stdout, 1) < 0;
}

// Wide characters reach a byte stream as their multibyte bytes (ASCII here).
bool wideCharactersWriteTheirBytes() {
    FILE* f = fopen(kFile, "w");
    bool ok = fputwc(L'w', f) == L'w' && fputwc_unlocked(L'i', f) == L'i' &&
              fputws(L"de", f) == 0;
    fclose(f);
    char text[8] = {};
    f = fopen(kFile, "r");
    fread(text, 1, sizeof text - 1, f);
    fclose(f);
    return ok && strcmp(text, "wide") == 0;
}

bool preadLeavesTheOffset() {
    // Traced: the write leaves the offset at 10, lseek moves it to 2, pread at 5 reads "567", and
    // pwrite puts "AB" at 8. The offset is still 2, so read returns '2', and a pread at 8 sees
    // "AB".
    int fd = open(kFile, O_RDWR | O_CREAT | O_TRUNC, 0644);
    bool ok = write(fd, "0123456789", 10) == 10 && lseek(fd, 2, SEEK_SET) == 2;
    char got[4] = {};
    ok = ok && pread(fd, got, 3, 5) == 3 && memcmp(got, "567", 3) == 0;
    ok = ok && pwrite(fd, "AB", 2, 8) == 2 && lseek(fd, 0, SEEK_CUR) == 2;
    ok = ok && read(fd, got, 1) == 1 && got[0] == '2';
    ok = ok && pread(fd, got, 2, 8) == 2 && memcmp(got, "AB", 2) == 0;
    close(fd);
    return ok;
}

bool truncateShortensAFile() {
    struct stat s;
    // Runs after pread_pwrite in kProvided, so the file holds 10 bytes and is cut to 4.
    return truncate(kFile, 4) == 0 && stat(kFile, &s) == 0 && s.st_size == 4;
}

bool pathconfAnswersTheDrive() {
    // Cleared because _PC_SYNC_IO returning -1 with errno left at 0 means no limit, not an error.
    errno = 0;
    return pathconf(kFile, _PC_NAME_MAX) > 0 && pathconf(kFile, _PC_PATH_MAX) > 0 &&
           fpathconf(openFile, _PC_LINK_MAX) == 1 && pathconf(kFile, _PC_SYNC_IO) == -1 &&
           errno == 0;
}

int compareInts(const void* a, const void* b) {
    // Returns 0 on equal ints, the only result lfind and lsearch act on here.
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

bool linearSearchFindsAndAdds() {
    // Room for four with three in use: the first lsearch for 5 appends it at table[3] and makes
    // the count 4; the second finds that copy and adds nothing.
    int table[4] = {7, 3, 9};
    size_t count = 3;
    int three = 3, five = 5;
    bool ok = lfind(&three, table, &count, sizeof(int), compareInts) == &table[1] &&
              lfind(&five, table, &count, sizeof(int), compareInts) == nullptr;
    ok = ok && lsearch(&five, table, &count, sizeof(int), compareInts) == &table[3] && count == 4;
    return ok && lsearch(&five, table, &count, sizeof(int), compareInts) == &table[3] && count == 4;
}

bool namesOfFoldersAreNewBlocks() {
    // The ".." step must resolve to the same path realpath gives. Both results and
    // get_current_dir_name's are heap blocks, freed below.
    char* canonical = canonicalize_file_name("desktop_dir/../desktop_dir/more.txt");
    char* real = realpath(kFile, nullptr);
    char* current = get_current_dir_name();
    char here[600];
    bool ok = canonical != nullptr && real != nullptr && strcmp(canonical, real) == 0 &&
              current != nullptr && getcwd(here, sizeof here) != nullptr &&
              strcmp(current, here) == 0 && canonicalize_file_name(kMissing) == nullptr;
    free(canonical);
    free(real);
    free(current);
    return ok;
}

bool clearenvEmptiesTheEnvironment() {
    setenv("DESKTOP_MORE", "1", 1);
    char home[600];
    // HOME is copied out before clearenv removes it, so it can be put back afterwards.
    snprintf(home, sizeof home, "%s", getenv("HOME"));
    bool ok = clearenv() == 0 && getenv("DESKTOP_MORE") == nullptr && getenv("HOME") == nullptr;
    setenv("HOME", home, 1);
    return ok;
}

bool oneGroupOfTheOneUser() {
    struct group* byId = getgrgid(getgid());
    // The one group is expected to carry the user's name. getgrnam and getgrgid are expected to
    // return the same pointer, and neither gid 0 nor "root" exists.
    bool ok = byId != nullptr && strcmp(byId->gr_name, getpwuid(getuid())->pw_name) == 0 &&
              getgrnam(byId->gr_name) == byId && getgrgid(0) == nullptr &&
              getgrnam("root") == nullptr;
    setgrent();
    ok = ok && getgrent() == byId && getgrent() == nullptr;
    endgrent();
    gid_t groups[4];
    // With a size of 0, getgroups only counts, so both calls must report the single group.
    ok = ok && getgroups(0, groups) == 1 && getgroups(4, groups) == 1 && groups[0] == getgid();
    struct group copy;
    struct group* found;
    char small[4], big[64];
    // Four bytes cannot hold the group, so ERANGE is expected; 64 bytes are enough, and its member
    // list must have at least one name.
    ok = ok && getgrgid_r(getgid(), &copy, small, sizeof small, &found) == ERANGE;
    return ok && getgrgid_r(getgid(), &copy, big, sizeof big, &found) == 0 && found == &copy &&
           strcmp(copy.gr_name, byId->gr_name) == 0 && copy.gr_mem[0] != nullptr;
}

bool passwordDatabaseListsTheUser() {
    setpwent();
    struct passwd* first = getpwent();
    // Enumeration is expected to yield the user's entry and then nothing.
    bool ok = first != nullptr && first->pw_uid == getuid() && getpwent() == nullptr;
    endpwent();
    struct passwd copy;
    struct passwd* found;
    char small[4], big[700];
    ok = ok && getpwuid_r(getuid(), &copy, small, sizeof small, &found) == ERANGE &&
         found == nullptr;
    ok = ok && getpwuid_r(getuid(), &copy, big, sizeof big, &found) == 0 && found == &copy &&
         strcmp(copy.pw_dir, getpwuid(getuid())->pw_dir) == 0;
    // A uid with no entry returns 0 and sets found to null: not found is not an error for the _r
    // form.
    ok = ok && getpwuid_r(0, &copy, big, sizeof big, &found) == 0 && found == nullptr;
    char name[L_cuserid];
    // Setting the effective uid to the current real uid is expected to succeed, unlike the
    // setreuid_root case.
    return ok && strcmp(cuserid(name), copy.pw_name) == 0 && setreuid(-1, getuid()) == 0;
}

bool limitsLowerButNeverRise() {
    struct rlimit l;
    // The soft limit starts unlimited, is lowered to 16 and read back, then restored with its
    // result unchecked.
    bool ok = getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur == RLIM_INFINITY;
    l.rlim_cur = 16;
    ok = ok && setrlimit(RLIMIT_NOFILE, &l) == 0 && getrlimit(RLIMIT_NOFILE, &l) == 0 &&
         l.rlim_cur == 16;
    l.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_NOFILE, &l);
    struct rusage use;
    // 77 is not a valid who, so getrusage must return -1; the priority is 0, and nice(0) changes
    // nothing.
    return ok && getrusage(RUSAGE_SELF, &use) == 0 && getrusage(77, &use) == -1 &&
           getpriority(PRIO_PROCESS, 0) == 0 && nice(0) == 0;
}

bool sysinfoTellsUptime() {
    struct sysinfo info;
    return sysinfo(&info) == 0 && info.procs == 1 && info.uptime >= 0 && get_nprocs() == 1;
}

bool spinLockExcludes() {
    pthread_spinlock_t lock;
    // The order matters: while the lock is held, trylock and destroy both give EBUSY; once it is
    // unlocked it can be taken again and destroyed.
    return pthread_spin_init(&lock, 0) == 0 && pthread_spin_lock(&lock) == 0 &&
           pthread_spin_trylock(&lock) == EBUSY && pthread_spin_destroy(&lock) == EBUSY &&
           pthread_spin_unlock(&lock) == 0 && pthread_spin_trylock(&lock) == 0 &&
           pthread_spin_unlock(&lock) == 0 && pthread_spin_destroy(&lock) == 0;
}

bool threadNamesAndSignals() {
    char name[16];
    const pthread_t self = pthread_self();
    // Sixteen bytes hold "worker-one"; the longer name and a 4-byte buffer both give ERANGE.
    // Signal 0 only checks the thread, while 999 is invalid.
    return pthread_setname_np(self, "worker-one") == 0 &&
           pthread_getname_np(self, name, sizeof name) == 0 && strcmp(name, "worker-one") == 0 &&
           pthread_setname_np(self, "a name far too long") == ERANGE &&
           pthread_getname_np(self, name, 4) == ERANGE && pthread_kill(self, 0) == 0 &&
           pthread_kill(self, 999) == EINVAL;
}

bool cancellationIsNotBuilt() {
    int old = -1;
    int cleaned = 0;
    // Cancelling is expected to give ENOSYS while the cancel state still toggles and reports its
    // previous value.
    bool ok = pthread_cancel(pthread_self()) == ENOSYS &&
              pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &old) == 0 &&
              old == PTHREAD_CANCEL_ENABLE &&
              pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &old) == 0 &&
              old == PTHREAD_CANCEL_DISABLE && pthread_setcanceltype(99, &old) == EINVAL;
    pthread_testcancel();
    // Each push must pair with a pop in the same scope. pop(1) runs the handler and pop(0) drops
    // it, so cleaned ends at 1.
    pthread_cleanup_push([](void* p) { ++*static_cast<int*>(p); }, &cleaned);
    pthread_cleanup_pop(1);
    pthread_cleanup_push([](void* p) { ++*static_cast<int*>(p); }, &cleaned);
    pthread_cleanup_pop(0);
    return ok && cleaned == 1;
}

bool schedulingIsOneRank() {
    struct sched_param p = {0};
    int policy = -1;
    cpu_set_t set;
    // SCHED_OTHER has the single priority 0, and setscheduler returns the previous policy. Asking
    // for SCHED_RR is refused with EPERM, and the affinity mask must be CPU 0 alone.
    return sched_get_priority_min(SCHED_OTHER) == 0 && sched_get_priority_max(SCHED_OTHER) == 0 &&
           sched_get_priority_max(SCHED_FIFO) > sched_get_priority_min(SCHED_FIFO) &&
           sched_getscheduler(0) == SCHED_OTHER && sched_getparam(0, &p) == 0 &&
           sched_setscheduler(0, SCHED_OTHER, &p) == SCHED_OTHER &&
           pthread_setschedparam(pthread_self(), SCHED_OTHER, &p) == 0 &&
           pthread_getschedparam(pthread_self(), &policy, &p) == 0 && policy == SCHED_OTHER &&
           pthread_setschedparam(pthread_self(), SCHED_RR, &p) == EPERM &&
           sched_getaffinity(0, sizeof set, &set) == 0 && CPU_ISSET(0, &set) &&
           CPU_COUNT(&set) == 1 && sched_setaffinity(0, sizeof set, &set) == 0;
}

// The module's dev_t holds a byte of each part; the functions take glibc's
// 64-bit numbers whole.
bool deviceNumbersSplit() {
    const dev_t device = makedev(0x12, 0x34);
    const unsigned long long wide = gnu_dev_makedev(0x123, 0x45678);
    // glibc puts the major number in the bits above the minor's low byte, so major 8 and minor 1
    // give 8<<8 | 1 = 0x801.
    return major(device) == 0x12 && minor(device) == 0x34 && gnu_dev_major(wide) == 0x123 &&
           gnu_dev_minor(wide) == 0x45678 && gnu_dev_makedev(8, 1) == 0x801;
}

bool backtraceFindsNoFrames() {
    void* frames[8];
    // No frames are expected, yet backtrace_symbols must still return one block that a single free
    // releases.
    const int found = backtrace(frames, 8);
    char** names = backtrace_symbols(frames, found);
    bool ok = found == 0 && names != nullptr;
    free(names);
    return ok;
}

bool syslogKeepsErrno() {
    openlog("more", LOG_PID, LOG_USER);
    // setlogmask returns the old mask, which is restored below; LOG_UPTO(LOG_NOTICE) passes
    // LOG_ERR and drops LOG_DEBUG.
    const int old = setlogmask(LOG_UPTO(LOG_NOTICE));
    errno = ENOENT;
    syslog(LOG_ERR, "syslog %d: %m", 3);
    syslog(LOG_DEBUG, "syslog masked"); // below the mask: never written
    // A mask of 0 reads the current mask without changing it.
    const bool ok = errno == ENOENT && setlogmask(0) == LOG_UPTO(LOG_NOTICE);
    setlogmask(old);
    closelog();
    return ok;
}

bool ftokKeysFollowTheFile() {
    const key_t one = ftok(kFile, 'a');
    // The same path and id give the same key, another id gives another key, and a missing file
    // gives -1.
    return one != -1 && ftok(kFile, 'a') == one && ftok(kFile, 'b') != one &&
           ftok(kMissing, 'a') == -1;
}

bool noInterfacesNoMounts() {
    struct if_nameindex* list = if_nameindex();
    // The list is expected to hold only its terminating entry, with index 0 and a null name.
    bool ok = list != nullptr && list[0].if_index == 0 && list[0].if_name == nullptr;
    if_freenameindex(list);
    struct mntent entry = {};
    char options[] = "rw,noatime,uid=1000";
    entry.mnt_opts = options;
    // Only whole options match: "noatime" starts at offset 3 after "rw,", and "uid" at 11 after
    // "noatime,"; "no" is only a prefix, so it matches nothing.
    return ok && hasmntopt(&entry, "noatime") == options + 3 &&
           hasmntopt(&entry, "uid") == options + 11 && hasmntopt(&entry, "no") == nullptr &&
           dlinfo(nullptr, 0, nullptr) == -1 && dlerror() != nullptr &&
           posix_fadvise(openFile, 0, 0, POSIX_FADV_SEQUENTIAL) == 0 &&
           posix_fadvise(kClosed, 0, 0, POSIX_FADV_SEQUENTIAL) == EBADF;
}

// sync writes every open file's cache and says nothing (errno stays).
bool syncKeepsErrno() {
    // No call sets errno to 1234, so any change made by sync would show.
    errno = 1234;
    sync();
    return errno == 1234;
}

// ftime reads the same clock as time(), to the millisecond, in universal time.
bool ftimeReadsTheWallClock() {
    struct timeb now;
    // The two time() readings bracket ftime, so its seconds must fall between them.
    const time_t before = time(nullptr);
    if (ftime(&now) != 0)
        return false;
    const time_t after = time(nullptr);
    return now.time >= before && now.time <= after && now.millitm < 1000 &&
           now.timezone == 0 && now.dstflag == 0;
}

bool fstatatFromTheCurrentFolder() {
    struct stat a, b;
    return fstatat(AT_FDCWD, kFile, &a, 0) == 0 && stat(kFile, &b) == 0 && a.st_size == b.st_size;
}

// A dotted address is its own host; any name is not found; a buffer too
// small asks for a larger one.
bool reentrantHostLookups() {
    struct hostent entry;
    struct hostent* found = nullptr;
    char buffer[64], tiny[8];
    int error = -5;
    // A dotted address needs no lookup: its own text is the name, and its last byte comes back as
    // 7.
    bool ok = gethostbyname_r("10.0.0.7", &entry, buffer, sizeof buffer, &found, &error) == 0 &&
              found == &entry && error == 0 && strcmp(entry.h_name, "10.0.0.7") == 0 &&
              entry.h_length == 4 && static_cast<unsigned char>(entry.h_addr_list[0][3]) == 7 &&
              entry.h_addr_list[1] == nullptr && entry.h_aliases[0] == nullptr;
    // Eight bytes cannot hold the entry, so ERANGE is expected and found is null.
    ok = ok && gethostbyname_r("10.0.0.7", &entry, tiny, sizeof tiny, &found, &error) == ERANGE &&
         found == nullptr;
    return ok && gethostbyname_r("example.org", &entry, buffer, sizeof buffer, &found, &error) != 0 &&
           found == nullptr && error == HOST_NOT_FOUND;
}

// Names matched in a folder, sorted; what matches nothing is an error
// unless GLOB_NOCHECK gives the pattern back; GLOB_MARK marks folders.
bool globMatchesInFolders() {
    const char* made[] = {"desktop_dir/g2.txt", "desktop_dir/g1.txt", "desktop_dir/g1.dat"};
    // g2 is created before g1, so the sorted result shows glob's ordering, not the order of
    // creation.
    for (const char* name : made)
        fclose(fopen(name, "w"));
    glob_t g;
    bool ok = glob("desktop_dir/g*.txt", 0, nullptr, &g) == 0 && g.gl_pathc == 2 &&
              strcmp(g.gl_pathv[0], "desktop_dir/g1.txt") == 0 &&
              strcmp(g.gl_pathv[1], "desktop_dir/g2.txt") == 0 && g.gl_pathv[2] == nullptr;
    // GLOB_APPEND keeps the two earlier names and adds g1.dat as the third.
    ok = ok && glob("desktop_dir/g1.?at", GLOB_APPEND, nullptr, &g) == 0 && g.gl_pathc == 3 &&
         strcmp(g.gl_pathv[2], "desktop_dir/g1.dat") == 0;
    globfree(&g);
    ok = ok && glob("desktop_dir/none*", 0, nullptr, &g) == GLOB_NOMATCH;
    globfree(&g);
    ok = ok && glob("desktop_dir/none*", GLOB_NOCHECK, nullptr, &g) == 0 && g.gl_pathc == 1 &&
         strcmp(g.gl_pathv[0], "desktop_dir/none*") == 0;
    globfree(&g);
    // With GLOB_DOOFFS, the two reserved slots are left null before the names, so the match lands
    // at gl_pathv[2]. GLOB_MARK appends '/' to the folder.
    g.gl_offs = 2;
    ok = ok && glob("desktop_d[hi]r", GLOB_MARK | GLOB_DOOFFS, nullptr, &g) == 0 &&
         g.gl_pathc == 1 && g.gl_pathv[0] == nullptr && strcmp(g.gl_pathv[2], "desktop_dir/") == 0;
    globfree(&g);
    // The wildcard in the folder part must still match, and [0-1] admits g1.txt but not g2.txt.
    ok = ok && glob("desktop_*/g[0-1].txt", 0, nullptr, &g) == 0 && g.gl_pathc == 1;
    globfree(&g);
    for (const char* name : made)
        remove(name);
    return ok;
}

// The cases run in this order and share kFile, so each one that reads it depends on what the cases
// before it left there.
const Check kProvided[] = {
    {"glob", globMatchesInFolders},
    {"gethostbyname_r", reentrantHostLookups},
    {"getline", getlineReadsEveryLine},
    {"getdelim", getdelimSplitsOnItsByte},
    {"unlocked_streams", unlockedStreamsWrite},
    {"getw_putw", getwReadsWhatPutwWrote},
    {"fwide", streamsAreByteOriented},
    {"wide_characters", wideCharactersWriteTheirBytes},
    {"pread_pwrite", preadLeavesTheOffset},
    {"truncate", truncateShortensAFile},
    {"pathconf", pathconfAnswersTheDrive},
    {"lfind_lsearch", linearSearchFindsAndAdds},
    {"folder_names", namesOfFoldersAreNewBlocks},
    {"clearenv", clearenvEmptiesTheEnvironment},
    {"groups", oneGroupOfTheOneUser},
    {"passwd", passwordDatabaseListsTheUser},
    {"rlimit", limitsLowerButNeverRise},
    {"sysinfo", sysinfoTellsUptime},
    {"spin_lock", spinLockExcludes},
    {"thread_names", threadNamesAndSignals},
    {"cancel", cancellationIsNotBuilt},
    {"scheduling", schedulingIsOneRank},
    {"device_numbers", deviceNumbersSplit},
    {"backtrace", backtraceFindsNoFrames},
    {"syslog", syslogKeepsErrno},
    {"ftok", ftokKeysFollowTheFile},
    {"interfaces_mounts", noInterfacesNoMounts},
    {"fstatat", fstatatFromTheCurrentFolder},
    {"sync", syncKeepsErrno},
    {"ftime", ftimeReadsTheWallClock},
};

} // namespace

void runMoreAbsent() {
    // O_TRUNC empties any file left from an earlier run. When the open fails the cases still run,
    // and the ones using openFile then see -1.
    openFile = open(kFile, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (openFile < 0)
        desktopNote("refused", "setup", "no file to hold a descriptor");
    for (const Refused& f : kRefused)
        desktopReport("refused", f.name, runRefused(f));
    for (const Check& c : kProvided)
        desktopReport("provided", c.name, c.run());
    // Closed and removed only after every case, since the cases read openFile and kFile until the
    // last one.
    close(openFile);
    remove(kFile);
}
