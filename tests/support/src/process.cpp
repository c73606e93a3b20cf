/*
 * Runs a program with posix_spawn, without a shell, and collects its output. The Process setters
 * only record settings. run builds pipes, file actions, argv and an environment, spawns, and
 * closes its copies of the write ends. drain then polls the read ends until both close, the
 * time-out passes or a pending signal falls due, and wait4 reaps the child with its CPU use. A
 * failure to make a pipe or to spawn returns at once with only problem set.
 */
#include "sim_support/process.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sim_support {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// One end of a pipe, closed however the run ends.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    // Closes any descriptor already held before taking the other's, and leaves the source at -1 so
    // only one Fd closes it.
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

struct Pipe {
    Fd read, write;

    // Close-on-exec on both ends, so that no other child inherits them; the
    // spawn's dup2 gives the child its own copy without the flag.
    static bool make(Pipe& pipe) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        pipe.read = Fd(fds[0]);
        pipe.write = Fd(fds[1]);
        return true;
    }
};

class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void dup(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
    void chdir(const fs::path& dir) {
        posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str());
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// The parent's environment with some variables set or replaced, kept alive
// for as long as the spawn needs its pointers.
class Environment {
  public:
    // Parent entries whose name is overridden are dropped and the overrides appended: with
    // PATH=/bin inherited and env("PATH", "/x"), only PATH=/x remains. The name is the text before
    // the first '='.
    explicit Environment(const std::map<std::string, std::string>& extra) {
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (extra.count(entry.substr(0, entry.find('='))) == 0)
                entries_.push_back(entry);
        }
        for (const auto& [name, value] : extra)
            entries_.push_back(name + "=" + value);
        // The pointers are taken only after entries_ stops growing, since a push_back could move
        // the strings they point into.
        for (std::string& entry : entries_)
            pointers_.push_back(entry.data());
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }

  private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// A signal to send the child once, at a time after its start.
struct PendingSignal {
    pid_t pid;
    double at; // seconds; negative for none
    int signal;

    // Sends it when due; returns the milliseconds left until it is, or -1.
    int due(Clock::time_point start) {
        if (at < 0)
            return -1;
        const double left = at - std::chrono::duration<double>(Clock::now() - start).count();
        if (left > 0)
            return static_cast<int>(left * 1000) + 1;
        ::kill(pid, signal);
        at = -1;
        return -1;
    }
};

// Reads both pipes until the child closes them or the deadline passes; false
// on the deadline.
bool drain(Fd& out, Fd& err, std::string& outText, std::string& errText, double timeout,
           Clock::time_point start, PendingSignal& pending) {
    char buffer[65536];
    while (out.open() || err.open()) {
        // Rebuilt every pass from the ends still open; owners and texts map each poll slot back to
        // its Fd and the string it fills.
        pollfd fds[2];
        nfds_t count = 0;
        Fd* owners[2];
        std::string* texts[2];
        if (out.open()) {
            fds[count] = {out.get(), POLLIN, 0};
            owners[count] = &out;
            texts[count++] = &outText;
        }
        if (err.open()) {
            fds[count] = {err.get(), POLLIN, 0};
            owners[count] = &err;
            texts[count++] = &errText;
        }
        // The wait is the time-out's remainder, or the signal's if sooner, and -1 (no bound) when
        // neither applies. With a 10 s time-out and 9.9996 s gone it is 1 ms.
        int wait = -1;
        if (timeout > 0) {
            const double left =
                timeout - std::chrono::duration<double>(Clock::now() - start).count();
            if (left <= 0)
                return false;
            wait = static_cast<int>(left * 1000) + 1;
        }
        const int signalWait = pending.due(start);
        if (signalWait >= 0 && (wait < 0 || signalWait < wait))
            wait = signalWait;
        const int ready = ::poll(fds, count, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        // Any other poll failure ends the draining as if the pipes had closed.
        if (ready < 0)
            return true;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            // A hang-up also sets revents, so read returns 0 and the end is closed; a read error
            // other than an interrupt closes it too.
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                texts[i]->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                owners[i]->reset();
        }
    }
    return true;
}

} // namespace

Process::Process(fs::path program) : program_(std::move(program)) {}

Process& Process::arg(std::string value) {
    args_.push_back(std::move(value));
    return *this;
}

Process& Process::args(const std::vector<std::string>& values) {
    args_.insert(args_.end(), values.begin(), values.end());
    return *this;
}

Process& Process::workDir(fs::path dir) {
    workDir_ = std::move(dir);
    return *this;
}

Process& Process::env(const std::string& name, const std::string& value) {
    env_[name] = value;
    return *this;
}

Process& Process::mergeErrors() {
    mergeErrors_ = true;
    return *this;
}

Process& Process::timeout(double seconds) {
    timeout_ = seconds;
    return *this;
}

Process& Process::signalAfter(double seconds, int signal) {
    signalAt_ = seconds;
    signal_ = signal;
    return *this;
}

Outcome Process::run() const {
    Outcome outcome;
    Pipe out, err;
    if (!Pipe::make(out) || (!mergeErrors_ && !Pipe::make(err))) {
        outcome.problem = std::string("cannot make a pipe: ") + std::strerror(errno);
        return outcome;
    }

    FileActions actions;
    actions.dup(out.write.get(), 1);
    // When merging, descriptor 2 is duplicated from the same write end as 1.
    actions.dup(mergeErrors_ ? out.write.get() : err.write.get(), 2);
    if (!workDir_.empty())
        actions.chdir(workDir_);

    // argv[0] is the program path, and posix_spawn takes it as is, with no PATH search.
    std::vector<std::string> argStrings = {program_.string()};
    argStrings.insert(argStrings.end(), args_.begin(), args_.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Environment environment(env_);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environment.get());
    // The parent's write ends are closed whether or not the spawn worked; while they stay open the
    // read ends never reach end of file and drain would not return.
    out.write.reset();
    err.write.reset();
    if (failed != 0) {
        outcome.problem = "cannot start " + program_.string() + ": " + std::strerror(failed);
        return outcome;
    }

    PendingSignal pending{pid, signalAt_, signal_};
    // A false drain means the time-out passed; the child is killed so that wait4 does not wait for
    // it.
    if (!drain(out.read, err.read, outcome.out, outcome.err, timeout_, start, pending)) {
        outcome.timedOut = true;
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    rusage usage{};
    // Retried on interrupts; wait4 reaps the child and fills usage with that child's CPU times.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    outcome.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    // A timed-out run reports -1 even if the child exited, and a kill at the time-out shows as
    // SIGKILL in signal.
    outcome.status = !outcome.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

} // namespace sim_support
