// What the console does not have (processes, a network, terminals, shared
// memory, loadable code) fails as POSIX says a system without it fails, each
// call with its errno; what needs none of it (address conversions, numeric
// lookups, the termios record, scattered reads and writes) works.
// The POSIX names, as a desktop compiler shows them without asking.
#define _DEFAULT_SOURCE 1
#include "desktop_check.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// <sys/mman.h> declares them.
extern "C" int shm_open(const char* name, int flags, mode_t mode);
extern "C" int shm_unlink(const char* name);

namespace {

// An open descriptor of a plain file, and one that is not open.
int openFile = -1;
// The rows that expect EBADF rely on no descriptor with this number being open while the tables
// run.
constexpr int kClosed = 57;

// ---- calls that fail: the result and errno of each ----

struct Failing {
    // One row of the failing table: the case name that is reported, the call, and the result and
    // errno the call must give together.
    const char* name;
    // Every call is folded into a long so that int, ssize_t, pid_t and pointer results can share
    // one table; the wrappers turn pointer results into -1 or 0.
    long (*call)();
    long result;
    int error;
};

long socketStream() {
    return socket(AF_INET, SOCK_STREAM, 0);
}
long socketLocal() {
    return socket(AF_UNIX, SOCK_DGRAM, 0);
}
long socketPair() {
    int fds[2];
    return socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
}
// openFile must already be open on a plain file, so the call meets a descriptor that is not a
// socket; if runAbsent's open failed, openFile stays -1 and this row gets EBADF instead of
// ENOTSOCK.
long connectFile() {
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(80);
    return connect(openFile, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
}
// The address is left zeroed; the row expects EBADF from the descriptor alone.
long connectClosed() {
    struct sockaddr_in to = {};
    return connect(kClosed, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
}
long bindFile() {
    struct sockaddr_un at = {};
    at.sun_family = AF_UNIX;
    return bind(openFile, reinterpret_cast<struct sockaddr*>(&at), sizeof at);
}
long listenFile() {
    return listen(openFile, SOMAXCONN);
}
long acceptFile() {
    return accept(openFile, nullptr, nullptr);
}
long sendFile() {
    return send(openFile, "x", 1, MSG_NOSIGNAL);
}
long recvFile() {
    char byte;
    return recv(openFile, &byte, 1, 0);
}
long sendtoClosed() {
    return sendto(kClosed, "x", 1, 0, nullptr, 0);
}
long setsockoptFile() {
    int on = 1;
    return setsockopt(openFile, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}
long shutdownFile() {
    return shutdown(openFile, SHUT_RDWR);
}

long forkCall() {
    return fork();
}
long execvCall() {
    char name[] = "/bin/sh";
    char* argv[] = {name, nullptr};
    return execv(name, argv);
}
long execlpCall() {
    return execlp("sh", "sh", "-c", "true", static_cast<char*>(nullptr));
}
// WNOHANG keeps this from blocking if a child did exist; with no children the row expects ECHILD.
long waitpidAny() {
    int status;
    return waitpid(-1, &status, WNOHANG);
}
long waitCall() {
    return wait(nullptr);
}
long systemCommand() {
    return system("ls");
}
long popenCall() {
    // A stream from popen would give 0 here and fail the row, which expects -1 with ENOSYS.
    return popen("ls", "r") == nullptr ? -1 : 0;
}
long pcloseStream() {
    return pclose(stdout);
}
long killOther() {
    // getpid() + 1 is taken as a process that does not exist, so ESRCH is expected; the setpgid,
    // getsid and killpg rows below use the same pattern.
    return kill(getpid() + 1, SIGTERM);
}
long setsidCall() {
    // EPERM is expected because the module already leads its own session, as
    // theModuleLeadsItsGroupAndSession checks.
    return setsid();
}
long setpgidOwn() {
    return setpgid(0, 0);
}
long setpgidOther() {
    return setpgid(getpid() + 1, 0);
}
long getsidOther() {
    return getsid(getpid() + 1);
}
long killpgOther() {
    return killpg(getpgrp() + 1, SIGTERM);
}

long shmgetCall() {
    return shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
}
long shmatCall() {
    // A failing shmat returns (void*)-1, which becomes -1 as a long and so matches the table's
    // result.
    return reinterpret_cast<long>(shmat(1, nullptr, 0));
}
long shmOpenCall() {
    return shm_open("/game", O_RDWR | O_CREAT, 0600);
}

long tcgetattrFile() {
    struct termios t;
    return tcgetattr(openFile, &t);
}
long tcgetattrClosed() {
    struct termios t;
    return tcgetattr(kClosed, &t);
}
// Descriptor 0 is not a terminal here, so this is expected to fail with ENOTTY, as TIOCGWINSZ on
// descriptor 1 and ttyname(1) are.
long tcsetattrStdin() {
    struct termios t = {};
    return tcsetattr(0, TCSANOW, &t);
}
long ioctlWindowSize() {
    struct winsize size;
    return ioctl(1, TIOCGWINSZ, &size);
}
long ioctlClosed() {
    int on = 1;
    return ioctl(kClosed, FIONBIO, &on);
}
long ttynameStdout() {
    return ttyname(1) == nullptr ? -1 : 0;
}

// runAbsent runs the rows in this order, each exactly once. A row passes only when both the result
// and errno match.
const Failing kFailing[] = {
    {"socket_inet", socketStream, -1, EAFNOSUPPORT},
    {"socket_local", socketLocal, -1, EAFNOSUPPORT},
    {"socketpair", socketPair, -1, EAFNOSUPPORT},
    {"connect_on_a_file", connectFile, -1, ENOTSOCK},
    {"connect_on_a_closed_descriptor", connectClosed, -1, EBADF},
    {"bind_on_a_file", bindFile, -1, ENOTSOCK},
    {"listen_on_a_file", listenFile, -1, ENOTSOCK},
    {"accept_on_a_file", acceptFile, -1, ENOTSOCK},
    {"send_on_a_file", sendFile, -1, ENOTSOCK},
    {"recv_on_a_file", recvFile, -1, ENOTSOCK},
    {"sendto_on_a_closed_descriptor", sendtoClosed, -1, EBADF},
    {"setsockopt_on_a_file", setsockoptFile, -1, ENOTSOCK},
    {"shutdown_on_a_file", shutdownFile, -1, ENOTSOCK},
    {"fork", forkCall, -1, ENOSYS},
    {"execv", execvCall, -1, ENOSYS},
    {"execlp", execlpCall, -1, ENOSYS},
    {"waitpid_without_children", waitpidAny, -1, ECHILD},
    {"wait_without_children", waitCall, -1, ECHILD},
    {"system_of_a_command", systemCommand, -1, ENOSYS},
    {"popen", popenCall, -1, ENOSYS},
    {"pclose_of_a_stream_not_from_popen", pcloseStream, -1, ECHILD},
    {"kill_of_another_process", killOther, -1, ESRCH},
    {"setsid_of_the_session_leader", setsidCall, -1, EPERM},
    {"setpgid_of_the_session_leader", setpgidOwn, -1, EPERM},
    {"setpgid_of_another_process", setpgidOther, -1, ESRCH},
    {"getsid_of_another_process", getsidOther, -1, ESRCH},
    {"killpg_of_another_group", killpgOther, -1, ESRCH},
    {"shmget", shmgetCall, -1, ENOSYS},
    {"shmat", shmatCall, -1, ENOSYS},
    {"shm_open", shmOpenCall, -1, ENOSYS},
    {"tcgetattr_on_a_file", tcgetattrFile, -1, ENOTTY},
    {"tcgetattr_on_a_closed_descriptor", tcgetattrClosed, -1, EBADF},
    {"tcsetattr_on_stdin", tcsetattrStdin, -1, ENOTTY},
    {"ioctl_window_size_of_stdout", ioctlWindowSize, -1, ENOTTY},
    {"ioctl_on_a_closed_descriptor", ioctlClosed, -1, EBADF},
    {"ttyname_of_stdout", ttynameStdout, -1, ENOTTY},
};

// errno is cleared first, so that a stale errno left by an earlier row cannot pass a call that
// never sets it. It is saved straight after the call, before snprintf and strerror run.
bool runFailing(const Failing& f) {
    errno = 0;
    long result = f.call();
    int error = errno;
    if (result == f.result && error == f.error)
        return true;
    // The message has the form "result -1 errno N (text)"; snprintf cuts anything past 80 bytes.
    char text[80];
    snprintf(text, sizeof text, "result %ld errno %d (%s)", result, error, strerror(error));
    desktopNote("absent", f.name, text);
    return false;
}

// ---- the rest: each case checks what it returns ----

struct Check {
    const char* name;
    bool (*run)();
};

// The C standard has system(NULL) return 0 when no command processor is available.
bool systemWithoutACommandSaysNoShell() {
    return system(nullptr) == 0;
}

// The module leads its own group and session, and may signal its group.
int groupSignals;
// Runs in the SIGUSR2 handler; the group check expects exactly one increment.
void countGroupSignal(int) {
    ++groupSignals;
}

// The handler has to be installed before killpg, because SIGUSR2's default action ends the
// process. signalled also requires that the handler has already run by the time killpg returns.
// The default action is restored afterwards so that a later SIGUSR2 is not counted.
bool theModuleLeadsItsGroupAndSession() {
    pid_t self = getpid();
    signal(SIGUSR2, countGroupSignal);
    bool signalled = killpg(getpgrp(), SIGUSR2) == 0 && groupSignals == 1;
    signal(SIGUSR2, SIG_DFL);
    return getpgrp() == self && getpgid(0) == self && getsid(0) == self && signalled;
}

// posix_spawn and posix_spawnp return the error number instead of setting errno, so the result
// itself is compared with ENOSYS.
bool posixSpawnAnswersENOSYS() {
    pid_t child = 0;
    char name[] = "sh";
    char* argv[] = {name, nullptr};
    return posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv, nullptr) == ENOSYS &&
           posix_spawnp(&child, "sh", nullptr, nullptr, argv, nullptr) == ENOSYS;
}

// A pending error would be consumed by this first dlerror call, and every later check depends on
// dlerror reporting only the most recent failure.
bool dlopenFailsAndSaysWhyOnce() {
    if (dlerror() != nullptr)
        return false;
    void* library = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    const char* first = dlerror();
    bool said = library == nullptr && first != nullptr && strstr(first, "libGL.so.1") != nullptr;
    // The second dlerror after a single failure has to return null: each error is reported once.
    bool cleared = dlerror() == nullptr;
    bool self = dlopen(nullptr, RTLD_LAZY) == nullptr && dlerror() != nullptr;
    bool symbol = dlsym(RTLD_DEFAULT, "SDL_Init") == nullptr && dlerror() != nullptr;
    bool closed = dlclose(reinterpret_cast<void*>(1)) != 0 && dlerror() != nullptr;
    return said && cleared && self && symbol && closed;
}

// The fields start with the flags cfmakeraw must clear, so that clearing can be observed. For
// example, CS7|PARENB going in must come out as CS8 with no parity, and VMIN must come out as 1.
bool termiosRecordWorks() {
    struct termios t = {};
    t.c_lflag = ICANON | ECHO | ISIG;
    t.c_iflag = ICRNL | IXON;
    t.c_cflag = CS7 | PARENB;
    cfmakeraw(&t);
    bool raw = (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0 &&
               (t.c_cflag & CSIZE) == CS8 && (t.c_cflag & PARENB) == 0 && t.c_cc[VMIN] == 1;
    // The output and input speeds are stored separately: 9600 out and 115200 in.
    bool speeds = cfsetospeed(&t, B9600) == 0 && cfsetispeed(&t, B115200) == 0 &&
                  cfgetospeed(&t) == B9600 && cfgetispeed(&t) == B115200;
    errno = 0;
    // An unsupported speed value must be refused with EINVAL and leave the stored output speed at
    // B9600.
    bool refused = cfsetospeed(&t, 12345) == -1 && errno == EINVAL && cfgetospeed(&t) == B9600;
    return raw && speeds && refused;
}

// valid is inet_pton's expected return (1 or 0); written is the expected text, used only when
// valid is 1.
struct Address {
    const char* text;
    int family;
    int valid;
    const char* written; // inet_ntop's text of what was read
};

const Address kAddresses[] = {
    {"192.168.1.20", AF_INET, 1, "192.168.1.20"},
    {"0.0.0.0", AF_INET, 1, "0.0.0.0"},
    {"256.1.1.1", AF_INET, 0, nullptr},
    {"01.2.3.4", AF_INET, 0, nullptr},
    {"1.2.3", AF_INET, 0, nullptr},
    {"1.2.3.4.5", AF_INET, 0, nullptr},
    {"::", AF_INET6, 1, "::"},
    {"::1", AF_INET6, 1, "::1"},
    {"2001:DB8:0:0:1:0:0:1", AF_INET6, 1, "2001:db8::1:0:0:1"},
    {"2001:db8::ff00:42:8329", AF_INET6, 1, "2001:db8::ff00:42:8329"},
    {"1:2:3:4:5:6:7:8", AF_INET6, 1, "1:2:3:4:5:6:7:8"},
    {"1:0:3:4:5:6:7:8", AF_INET6, 1, "1:0:3:4:5:6:7:8"},
    {"fe80::", AF_INET6, 1, "fe80::"},
    {"::ffff:10.0.0.1", AF_INET6, 1, "::ffff:10.0.0.1"},
    {"1::2::3", AF_INET6, 0, nullptr},
    {"1:2:3:4:5:6:7:8:9", AF_INET6, 0, nullptr},
    {"12345::", AF_INET6, 0, nullptr},
    {":1", AF_INET6, 0, nullptr},
};

// The 16 bytes hold an IPv6 address. The loop keeps going after a bad row, so every bad row is
// noted by its text.
bool addressesReadAndWrite() {
    bool ok = true;
    for (const Address& a : kAddresses) {
        unsigned char bytes[16];
        char text[INET6_ADDRSTRLEN];
        int read = inet_pton(a.family, a.text, bytes);
        bool good = read == a.valid;
        if (good && a.valid)
            good = inet_ntop(a.family, bytes, text, sizeof text) != nullptr &&
                   strcmp(text, a.written) == 0;
        if (!good) {
            desktopNote("absent", "address", a.text);
            ok = false;
        }
    }
    return ok;
}

bool addressConversionsAnswerTheirErrors() {
    unsigned char bytes[16] = {127, 0, 0, 1};
    char small[8];
    errno = 0;
    bool noSpace = inet_ntop(AF_INET, bytes, small, sizeof small) == nullptr && errno == ENOSPC;
    errno = 0;
    bool noFamily = inet_pton(12345, "1.2.3.4", bytes) == -1 && errno == EAFNOSUPPORT;
    return noSpace && noFamily;
}

bool looseIpv4FormsAsBsd() {
    struct in_addr a;
    bool shortForm = inet_aton("127.1", &a) == 1 && ntohl(a.s_addr) == 0x7f000001;
    bool hexAndOctal = inet_aton("0x7f.0.0.010", &a) == 1 && ntohl(a.s_addr) == 0x7f000008;
    bool whole = inet_aton("3232235777", &a) == 1 && strcmp(inet_ntoa(a), "192.168.1.1") == 0;
    bool refused = inet_aton("1.2.3.256", &a) == 0 && inet_addr("example.org") == INADDR_NONE;
    return shortForm && hexAndOctal && whole && refused &&
           inet_addr("10.0.0.2") == htonl(0x0a000002);
}

// These constants hold only on a little-endian host, where htons and htonl reverse the bytes.
bool byteOrderOfTheNetwork() {
    return htons(0x1234) == 0x3412 && ntohl(htonl(0xdeadbeef)) == 0xdeadbeef &&
           htonl(1) == 0x01000000;
}

// "example.org" must not be found, and "http" must fail as a service even when the host is
// numeric. h_errno is cleared first so that the HOST_NOT_FOUND comes from this call.
bool namesAreNotFound() {
    struct addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* list = nullptr;
    int byName = getaddrinfo("example.org", "80", &hints, &list);
    int byService = getaddrinfo("10.0.0.1", "http", &hints, &list);
    h_errno = 0;
    bool host = gethostbyname("localhost") == nullptr && h_errno == HOST_NOT_FOUND;
    return byName == EAI_NONAME && byService == EAI_SERVICE && host &&
           strcmp(gai_strerror(EAI_NONAME), "Name or service not known") == 0 &&
           getservbyname("http", "tcp") == nullptr;
}

bool numericLookupsNeedNoNetwork() {
    struct addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    struct addrinfo* list = nullptr;
    if (getaddrinfo("10.1.2.3", "27960", &hints, &list) != 0 || list == nullptr)
        return false;
    const auto* in = reinterpret_cast<const struct sockaddr_in*>(list->ai_addr);
    bool one = list->ai_next == nullptr && list->ai_family == AF_INET &&
               list->ai_socktype == SOCK_DGRAM && list->ai_protocol == IPPROTO_UDP &&
               in->sin_family == AF_INET && ntohs(in->sin_port) == 27960 &&
               ntohl(in->sin_addr.s_addr) == 0x0a010203;
    char host[NI_MAXHOST], service[NI_MAXSERV];
    // With both NUMERIC flags, the address must convert back to the same texts it was built from.
    bool back = getnameinfo(list->ai_addr, list->ai_addrlen, host, sizeof host, service,
                            sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0 &&
                strcmp(host, "10.1.2.3") == 0 && strcmp(service, "27960") == 0;
    freeaddrinfo(list);

    // No host: the wildcard to listen on, or the loopback to connect to; no
    // socket type: one answer for streams and one for datagrams.
    hints = {};
    hints.ai_flags = AI_PASSIVE;
    // AI_PASSIVE with no host gives INADDR_ANY. With no socket type there must be exactly two
    // answers, the stream one first and then the datagram one.
    if (getaddrinfo(nullptr, "5000", &hints, &list) != 0)
        return false;
    const auto* any = reinterpret_cast<const struct sockaddr_in*>(list->ai_addr);
    bool passive = any->sin_addr.s_addr == htonl(INADDR_ANY) && list->ai_next != nullptr &&
                   list->ai_socktype == SOCK_STREAM && list->ai_next->ai_socktype == SOCK_DGRAM &&
                   list->ai_next->ai_next == nullptr;
    freeaddrinfo(list);
    // Without AI_PASSIVE the same call has to give the loopback address instead.
    hints.ai_flags = 0;
    if (getaddrinfo(nullptr, "5000", &hints, &list) != 0)
        return false;
    bool loopback = reinterpret_cast<const struct sockaddr_in*>(list->ai_addr)->sin_addr.s_addr ==
                    htonl(INADDR_LOOPBACK);
    freeaddrinfo(list);

    // A dotted host needs no lookup: it gives one entry, 0xc0a80007, with h_addr_list[1] ending
    // the list.
    struct hostent* entry = gethostbyname("192.168.0.7");
    bool dotted = entry != nullptr && entry->h_addrtype == AF_INET && entry->h_length == 4 &&
                  reinterpret_cast<struct in_addr*>(entry->h_addr)->s_addr == htonl(0xc0a80007) &&
                  entry->h_addr_list[1] == nullptr;
    return one && back && passive && loopback && dotted;
}

bool vectorsWriteAndReadInOrder() {
    FILE* f = fopen("desktop_dir/vectors.bin", "w+b");
    if (f == nullptr)
        return false;
    int fd = fileno(f);
    char head[] = "head-", body[] = "body-", tail[] = "tail";
    // The empty vector in the middle must add nothing: 5 + 0 + 5 + 4 = 14 bytes.
    struct iovec out[] = {{head, 5}, {nullptr, 0}, {body, 5}, {tail, 4}};
    bool written = writev(fd, out, 4) == 14;
    // The descriptor is left at the end by writev, so it has to go back to the start before readv.
    lseek(fd, 0, SEEK_SET);
    char a[3] = {}, b[20] = {};
    // readv fills a with 3 bytes and b with the remaining 11. It returns 14, because b's 20 bytes
    // are more than the file holds.
    struct iovec in[] = {{a, 3}, {b, sizeof b}};
    bool read =
        readv(fd, in, 2) == 14 && memcmp(a, "hea", 3) == 0 && memcmp(b, "d-body-tail", 11) == 0;
    errno = 0;
    // A negative vector count must be refused with EINVAL before anything is written.
    bool refused = writev(fd, out, -1) == -1 && errno == EINVAL;
    fclose(f);
    remove("desktop_dir/vectors.bin");
    return written && read && refused;
}

// These run after every row of kFailing, in this order.
const Check kChecks[] = {
    {"system_without_a_command_says_no_shell", systemWithoutACommandSaysNoShell},
    {"posix_spawn_answers_ENOSYS", posixSpawnAnswersENOSYS},
    {"the_module_leads_its_group_and_session", theModuleLeadsItsGroupAndSession},
    {"dlopen_fails_and_says_why_once", dlopenFailsAndSaysWhyOnce},
    {"termios_record_works", termiosRecordWorks},
    {"addresses_read_and_write", addressesReadAndWrite},
    {"address_conversions_answer_their_errors", addressConversionsAnswerTheirErrors},
    {"loose_ipv4_forms_as_bsd", looseIpv4FormsAsBsd},
    {"byte_order_of_the_network", byteOrderOfTheNetwork},
    {"names_are_not_found", namesAreNotFound},
    {"numeric_lookups_need_no_network", numericLookupsNeedNoNetwork},
    {"vectors_write_and_read_in_order", vectorsWriteAndReadInOrder},
};

} // namespace

void runAbsent() {
    // The failing rows that use openFile need it opened first; desktop_dir has to exist already.
    // If the open fails, a note is written and the tables run anyway, so the rows on a file report
    // failures.
    openFile = open("desktop_dir/plain.txt", O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (openFile < 0)
        desktopNote("absent", "setup", "no file to hold a descriptor");
    for (const Failing& f : kFailing)
        desktopReport("absent", f.name, runFailing(f));
    for (const Check& c : kChecks)
        desktopReport("absent", c.name, c.run());
    // The descriptor is closed and the file removed only after both tables have finished.
    close(openFile);
    remove("desktop_dir/plain.txt");
}
